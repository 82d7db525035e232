#pragma once
// An update script object over a fresh program folder: the test writes the
// script and the game's files there and runs the script's language alone
// (nothing is downloaded).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "duvo/core/EventHandler.h"
#include "duvo/core/xError.h"
#include "duvo/io/xFile.h"
#include "game/startup/UpdateScript.h"
#include "support/IniFile.h"
#include "support/IoTestFolder.h"
#include "tools/srf/srf_writer.h"

class ScriptFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    xFileStartup(20);
    script.SetProgramFileSpec(xFileSpec(folder.file("Zantor.so").c_str()));
  }
  void TearDown() override { xFileCleanup(); }

  // The header, the body and the version folders around `sections`.
  static std::string withHeader(const std::string& body, const std::string& sections,
                                const std::string& folders = "1.0.1=zantor/v101\r\n1.0.0=zantor/v100\r\n") {
    return "[Update Script]\r\nScript Version=1.0.0\r\nShow ID=ZNT\r\nShow Name=Zantor\r\n" + body +
           "\r\n[Server Version Folders]\r\n" + folders + sections;
  }
  // An update section named `name` for `path`.
  static std::string update(const std::string& name, const std::string& path, int priority = 0,
                            const std::string& mandatory = "T", const std::string& command = "update",
                            const std::string& version = "1.0.1") {
    return "[" + name + "]\r\nCommand=" + command + "\r\nClient Path=" + path + "\r\nVersion=" + version +
           "\r\nGroup Priority=" + std::to_string(priority) + "\r\nMandatory=" + mandatory + "\r\n";
  }
  // Runs the script text; returns the code raised (0 when it ran through).
  int16_t run(const std::string& text) {
    writeIni(folder, "UpdateScript.ini", text);
    return xGuard([&] { script.ExecuteScript(xFileSpec(folder.file("UpdateScript.ini").c_str())); });
  }
  // Runs the script text with an update script of its own, so the cases of a
  // table do not share queued updates.
  struct FreshRun {
    int16_t code;
    std::vector<UpdateRecord> pending;
  };
  FreshRun runFresh(const std::string& text) {
    UpdateScript fresh(&root);
    fresh.SetProgramFileSpec(xFileSpec(folder.file("Zantor.so").c_str()));
    writeIni(folder, "UpdateScript.ini", text);
    FreshRun result;
    result.code = xGuard([&] { fresh.ExecuteScript(xFileSpec(folder.file("UpdateScript.ini").c_str())); });
    result.pending.assign(fresh.GetPending().begin(), fresh.GetPending().end());
    return result;
  }
  std::vector<std::string> queued() const {
    std::vector<std::string> paths;
    for (const UpdateRecord& r : script.GetPending()) paths.push_back(r.clientPath.c_str());
    return paths;
  }
  // An SRF file with the version stamp `version` ("" for none).
  void writeSrf(const std::string& name, const std::string& version) const {
    std::vector<srftool::SrfResource> resources;
    srftool::SrfResource text;
    text.type = srftool::fourCharTag("TEXT");
    text.id = 128;
    text.data = {'h', 'i'};
    resources.push_back(text);
    if (!version.empty()) {
      srftool::SrfResource stamp;
      stamp.type = srftool::fourCharTag("Ver ");
      stamp.id = 1;
      stamp.data.assign(version.begin(), version.end());
      resources.push_back(stamp);
    }
    srftool::writeFile(folder.file(name), srftool::buildSrf(resources));
  }

  IoTestFolder folder{"update-script"};
  EventHandler root{nullptr};
  UpdateScript script{&root};
};
