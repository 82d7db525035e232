/*
 * Runs whole update starts against local HTTP servers and checks what ends up in the game folder,
 * which messages reach the root, and what was requested. A test writes or serves a script, starts
 * an UpdateRig on it, and pumps the rig until ET_UpdateDone, IsFinished or a raised code.
 * ET_UpdateDone marks the end of the mandatory groups, while IsFinished also covers the background
 * one, so checks on background files must wait for the latter. Downloads wait as ".upd" copies
 * beside the real files until ApplyReplacements swaps them in. The server's access log is the
 * evidence for order and for files that were not fetched.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "duvo/core/xErrorCodes.h"
#include "plat/trace.h"
#include "support/ContentServer.h"
#include "support/HttpPeers.h"
#include "support/SteppedClock.h"
#include "support/UpdateRig.h"
#include "tools/srf/srf_writer.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps CR LF pairs and SRF bytes as they are on disk. A file that cannot be opened
// reads as an empty string, the same as an empty file.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A text that is absent gets the largest size_t, so it counts as later than everything: on the
// left of EXPECT_LT it fails the check.
size_t position(const std::string& log, const std::string& what) {
  size_t at = log.find(what);
  return at == std::string::npos ? static_cast<size_t>(-1) : at;
}

// nginx writes a request's log line only after the response has gone out, so
// the client may have its file before the line is there: wait for it (bounded).
std::string logHolding(const ContentServer& content, const std::string& what, size_t from = 0) {
  // The deadline only stops the polling. The log is returned even if the text never came, so the
  // caller's own expectation reports the failure. The offset limits the search, not the result,
  // which is the whole log.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  std::string log = content.accessLog();
  while (log.find(what, from) == std::string::npos && std::chrono::steady_clock::now() < until) {
    std::this_thread::yield();
    log = content.accessLog();
  }
  return log;
}

// Gives the first message with the code, or -1 if there is none. Since -1 sorts before every real
// index, an order check also needs a count check to show that the earlier message was there.
int indexOf(const RecordingParent& root, int32_t code) {
  for (size_t i = 0; i < root.messages.size(); ++i)
    if (root.messages[i].GetCode() == code) return static_cast<int>(i);
  return -1;
}

// The game's start against the testbed: the dispatch file, the update
// script, two mandatory groups and one in the background, "ZIP "-framed files
// inflated, ".upd" copies swapped in by the resource manager.
TEST(UpdateScriptTestbed, FirstAndSecondStart) {
  ContentServer content("update-testbed");
  ASSERT_TRUE(content.ready());
  // Lives outside both blocks, so the second start finds the files the first one left. Each block
  // has its own rig, which keeps the recorded messages of the two starts apart.
  IoTestFolder keep("update-testbed-game");
  const std::string folder = keep.str();
  auto gamePath = [&](const std::string& name) { return folder + "/" + name; };
  {
    UpdateRig rig("update-testbed-first");
    rig.update->SetProgramFileSpec(xFileSpec(gamePath("Zantor.so").c_str()));
    // Has to exist before the start, or the later check that it is gone would prove nothing.
    keep.write("Obsolete.txt", "old");
    // The entry numbers are kept to ask the manager later which copy waits for which file.
    const int32_t words = rig.manager->AddSrfFile("Words.srf", gamePath("Words.srf").c_str(), nullptr);
    const int32_t chime = rig.manager->AddSrfFile("Chime.srf", gamePath("Chime.srf").c_str(), nullptr);
    const int32_t banner = rig.manager->AddSrfFile("Banner.srf", gamePath("Banner.srf").c_str(), nullptr);
    const int32_t notes = rig.manager->AddFile("Notes.txt", "File", gamePath("Notes.txt").c_str(), nullptr);
    rig.requestDispatch(content.port());

    ASSERT_EQ(rig.runUntil([&] { return rig.root.count(ET_UpdateDone) > 0; }), 0);
    // The game may start only when both mandatory groups are in.
    EXPECT_TRUE(fs::exists(gamePath("Words.srf.upd")));
    EXPECT_TRUE(fs::exists(gamePath("Chime.srf.upd")));
    EXPECT_TRUE(fs::exists(gamePath("Notes.txt.upd")));
    EXPECT_LT(indexOf(rig.root, ET_UpdateDownloading), indexOf(rig.root, ET_UpdateDone));
    EXPECT_FALSE(fs::exists(gamePath("Obsolete.txt")));

    // Banner.srf belongs to the background group and may still be on its way when ET_UpdateDone
    // arrives, so its copy is compared only after this.
    ASSERT_EQ(rig.runUntil([&] { return rig.update->IsFinished(); }), 0);
    // Counted again after the background group, which must not announce the start a second time.
    EXPECT_EQ(rig.root.count(ET_UpdateDone), 1);
    EXPECT_EQ(rig.root.count(ET_UpdateDownloading), 1);
    // The copies hold what the tree was built from: framed files inflated.
    EXPECT_TRUE(readFile(gamePath("Words.srf.upd")) == readFile(ContentServer::built("Words.srf")));
    EXPECT_EQ(readFile(gamePath("Chime.srf.upd")), readFile(ContentServer::built("Chime.srf")));
    EXPECT_EQ(readFile(gamePath("Banner.srf.upd")), readFile(ContentServer::built("Banner.srf")));
    EXPECT_EQ(readFile(gamePath("Notes.txt.upd")), readFile(std::string(ZEV_TEST_SOURCE_DIR) + "/testbed/content/tree/Notes.txt"));

    // Banner.srf is in the last group, so its line is the one to wait for before comparing
    // positions.
    const std::string log = logHolding(content, "Banner.srf");
    EXPECT_LT(position(log, "UpdateScript.ini"), position(log, "Words.srf"));
    EXPECT_LT(position(log, "Chime.srf"), position(log, "Notes.txt")) << "group 0 before group 1";
    EXPECT_LT(position(log, "Notes.txt"), position(log, "Banner.srf")) << "group 1 before group 2";

    // Until the swap, each entry names its waiting copy: the path ending in "Words.srf" gives one
    // ending in "Words.srf.upd".
    for (int32_t entry : {words, chime, banner, notes})
      EXPECT_EQ(rig.manager->GetReplacementPath(entry), rig.manager->GetPath(entry) + ".upd");
    // The copies must be compared before this call, which moves them to their real names. The
    // second start relies on it too, since it expects to find the new versions in place.
    rig.manager->ApplyReplacements();
    EXPECT_TRUE(readFile(gamePath("Words.srf")) == readFile(ContentServer::built("Words.srf")));
    EXPECT_FALSE(fs::exists(gamePath("Words.srf.upd")));
    EXPECT_EQ(readFile(gamePath("Notes.txt")),
              readFile(std::string(ZEV_TEST_SOURCE_DIR) + "/testbed/content/tree/Notes.txt"));
    EXPECT_TRUE(rig.manager->GetReplacementPath(words).empty());
  }
  {
    // The second start finds every versioned file current: only the script
    // and the unversioned file are fetched, and nothing waits to be swapped.
    UpdateRig rig("update-testbed-second");
    rig.update->SetProgramFileSpec(xFileSpec(gamePath("Zantor.so").c_str()));
    const int32_t words = rig.manager->AddSrfFile("Words.srf", gamePath("Words.srf").c_str(), nullptr);
    // The same server keeps adding to one log, so its length now marks where the second start's
    // requests begin.
    const std::string before = content.accessLog();
    rig.requestDispatch(content.port());
    // Waiting for IsFinished as well gives the background group its chance to request Banner.srf;
    // otherwise its absence from the log would mean little.
    ASSERT_EQ(rig.runUntil([&] { return rig.root.count(ET_UpdateDone) > 0 && rig.update->IsFinished(); }), 0);
    // Notes.txt is already in the log from the first start. Searching from the old length waits
    // for the new request, and the cut drops the old lines that would break the checks below.
    const std::string log = logHolding(content, "Notes.txt", before.size()).substr(before.size());
    EXPECT_EQ(log.find("Words.srf"), std::string::npos);
    EXPECT_EQ(log.find("Chime.srf"), std::string::npos);
    EXPECT_EQ(log.find("Banner.srf"), std::string::npos);
    EXPECT_NE(log.find("Notes.txt"), std::string::npos);
    EXPECT_TRUE(rig.manager->GetReplacementPath(words).empty()) << "a current file has no copy to swap in";
    EXPECT_EQ(rig.root.count(ET_UpdateDone), 1);
  }
}

// Scripts and files served by a plain nginx or the fault server.
class UpdateScriptServed : public ::testing::Test {
 protected:
  // Builds a small SRF whose "Ver " resource carries the version that is compared with the script.
  // The padding only sets the size of the second resource, for tests that need a large file.
  static std::string srf(const std::string& version, size_t padding = 100) {
    std::vector<srftool::SrfResource> resources(2);
    resources[0].type = srftool::fourCharTag("Ver ");
    resources[0].id = 1;
    resources[0].data.assign(version.begin(), version.end());
    resources[1].type = srftool::fourCharTag("TEXT");
    resources[1].id = 128;
    resources[1].data.assign(padding, 'w');
    std::vector<uint8_t> bytes = srftool::buildSrf(resources);
    return std::string(bytes.begin(), bytes.end());
  }
  // The body lands inside [Update Script], so it holds the numbered Goto lines, while the sections
  // they name go last. Parts are joined without separators, so each must end in CR LF. The default
  // folder line sends version 1.0.1 to "v": a section with Client Path=Old.srf is fetched from
  // v/Old.srf, which is why the tests put their files under "v/".
  static std::string script(const std::string& body, const std::string& sections,
                            const std::string& folders = "1.0.1=v\r\n") {
    return "[Update Script]\r\nScript Version=1.0.0\r\nShow ID=ZNT\r\n" + body + "[Server Version Folders]\r\n" +
           folders + sections;
  }
  // The version is fixed at 1.0.1, so a file from another version folder needs its section written
  // by hand. Extra text is added inside the section and must consist of whole lines. The command
  // may carry an option, as in "update dont_check_version".
  static std::string update(const std::string& name, const std::string& path, int priority, const char* mandatory,
                            const std::string& extra = "", const char* command = "update") {
    return "[" + name + "]\r\nCommand=" + command + "\r\nClient Path=" + path +
           "\r\nVersion=1.0.1\r\nGroup Priority=" + std::to_string(priority) + "\r\nMandatory=" + mandatory + "\r\n" +
           extra;
  }
  std::string game(const std::string& name) const { return rig.game.file(name); }

  // Made anew for each test. Tests that run several starts build their own rigs instead, so
  // messages and copies from one start cannot affect the next.
  UpdateRig rig{"update-served"};
};

// What arrives is checked against the script: another version or another
// length is deleted and counts as a failed download.
TEST_F(UpdateScriptServed, ACopyThatIsNotWhatTheScriptNamesIsRefused) {
  httppeers::Nginx nginx("update-mismatch");
  ASSERT_TRUE(nginx.ready());
  // Serves both as the file and as the measure of its size: one script names a byte too many, the
  // other the exact length, so only the size line separates refusal from success.
  const std::string good = srf("1.0.1");
  nginx.put("v/Old.srf", srf("1.0.0"));
  nginx.put("v/Sized.srf", good);
  nginx.put("version.ini", script("1 Goto=A\r\n", update("A", "Old.srf", 0, "T")));
  nginx.put("size.ini",
            script("1 Goto=A\r\n", update("A", "Sized.srf", 0, "T", "File Size Bytes=" + std::to_string(good.size() + 1) + "\r\n")));
  nginx.put("sizeok.ini",
            script("1 Goto=A\r\n", update("A", "Sized.srf", 0, "T", "File Size Bytes=" + std::to_string(good.size()) + "\r\n")));
  struct Case {
    const char* script;
    const char* copy;
    int16_t code;
  };
  // The last case is the control: the same Sized.srf with the right length must be accepted. In
  // each case the copy exists exactly when the code is 0.
  for (const Case& c : {Case{"version.ini", "Old.srf.upd", ERR_UPDATE}, Case{"size.ini", "Sized.srf.upd", ERR_UPDATE},
                        Case{"sizeok.ini", "Sized.srf.upd", 0}}) {
    UpdateRig one(std::string("update-mismatch-") + c.script);
    one.startUpdate(nginx.port(), c.script);
    EXPECT_EQ(one.runUntil([&] { return one.root.count(ET_UpdateDone) > 0; }), c.code) << c.script;
    EXPECT_EQ(fs::exists(one.game.file(c.copy)), c.code == 0) << c.script;
  }
}

TEST_F(UpdateScriptServed, PrioritiesTwoZeroOneDownloadAsThreeGroupsInOrder) {
  httppeers::Nginx nginx("update-order");
  ASSERT_TRUE(nginx.ready());
  for (const char* name : {"Two.srf", "Zero.srf", "One.srf"}) nginx.put(std::string("v/") + name, srf("1.0.1"));
  // Listed as 2, 0, 1 on purpose, so downloading in script order would fail the checks. All three
  // are mandatory, so ET_UpdateDone has to wait for the last group.
  nginx.put("order.ini", script("1 Goto=A\r\n2 Goto=B\r\n3 Goto=C\r\n",
                                update("A", "Two.srf", 2, "T") + update("B", "Zero.srf", 0, "T") +
                                    update("C", "One.srf", 1, "T")));
  rig.startUpdate(nginx.port(), "order.ini");
  ASSERT_EQ(rig.runUntil([&] { return rig.root.count(ET_UpdateDone) > 0; }), 0);
  const std::string log = nginx.accessLog();
  EXPECT_LT(position(log, "Zero.srf"), position(log, "One.srf"));
  EXPECT_LT(position(log, "One.srf"), position(log, "Two.srf"));
  EXPECT_EQ(rig.root.count(ET_UpdateDone), 1);
}

// More files in one group than the request queue has slots: they go in turns.
TEST_F(UpdateScriptServed, AGroupOfAHundredAndFiftyFiles) {
  httppeers::Nginx nginx("update-many");
  ASSERT_TRUE(nginx.ready());
  std::string body, sections;
  for (int i = 1; i <= 150; ++i) {
    const std::string name = "F" + std::to_string(i) + ".txt";
    // Each file has its own text, so a copy stored under the wrong name would be noticed.
    nginx.put("v/" + name, "file " + std::to_string(i));
    body += std::to_string(i) + " Goto=S" + std::to_string(i) + "\r\n";
    // Plain text files carry no version resource, hence the option to skip that check. The
    // section's version still selects the folder "v".
    sections += update("S" + std::to_string(i), name, 0, "T", "", "update dont_check_version");
  }
  nginx.put("many.ini", script(body, sections));
  rig.startUpdate(nginx.port(), "many.ini");
  ASSERT_EQ(rig.runUntil([&] { return rig.root.count(ET_UpdateDone) > 0; }, 60000), 0);
  for (int i = 1; i <= 150; ++i)
    ASSERT_EQ(readFile(game("F" + std::to_string(i) + ".txt.upd")), "file " + std::to_string(i)) << i;
}

// Nothing to fetch: the game starts at once, once; and a waiting ".upd" copy
// of an unversioned file is not fetched again.
TEST_F(UpdateScriptServed, CurrentFilesAreNotFetched) {
  httppeers::Nginx nginx("update-current");
  ASSERT_TRUE(nginx.ready());
  nginx.put("v/Have.srf", srf("1.0.1"));
  nginx.put("v/Copy.txt", "new");
  nginx.put("current.ini", script("1 Goto=A\r\n2 Goto=B\r\n", update("A", "Have.srf", 0, "T") +
                                                                 update("B", "Copy.txt", 1, "F", "", "update dont_check_version")));
  rig.game.write("Have.srf", srf("1.0.1"));
  // Differs from the served "new", so a second download would show in the contents as well as in
  // the log.
  rig.game.write("Copy.txt.upd", "waiting");
  const int32_t have = rig.manager->AddSrfFile("Have.srf", game("Have.srf").c_str(), nullptr);
  rig.startUpdate(nginx.port(), "current.ini");
  ASSERT_EQ(rig.runUntil([&] { return rig.root.count(ET_UpdateDone) > 0 && rig.update->IsFinished(); }), 0);
  // Keeps the tree running a little longer, so that a repeated ET_UpdateDone would have time to
  // arrive before the count.
  pump::forMs(50, [&] { xGuard([&] { rig.root.execute(); }); });
  EXPECT_EQ(rig.root.count(ET_UpdateDone), 1);
  EXPECT_EQ(rig.root.count(ET_UpdateDownloading), 0);
  const std::string log = nginx.accessLog();
  EXPECT_EQ(log.find("Have.srf"), std::string::npos);
  EXPECT_EQ(log.find("Copy.txt"), std::string::npos);
  EXPECT_EQ(readFile(game("Copy.txt.upd")), "waiting");
  EXPECT_TRUE(rig.manager->GetReplacementPath(have).empty()) << "no copy, no replacement";
}

// A stall ends a mandatory download with 29; in the background, after the
// game has started, it is cancelled, traced and left for the next start.
TEST_F(UpdateScriptServed, StalledDownloadsBeforeAndAfterTheGameStarts) {
  FaultServer server("update-stall");
  ASSERT_TRUE(server.ready());
  server.put("A.srf", srf("1.0.1"));
  server.put("B.srf", srf("1.0.1", 300000));
  server.put("mandatory.ini", script("1 Goto=B\r\n", update("B", "B.srf", 0, "T"), "1.0.1=stall/100\r\n"));
  // Lets the test pass the inactivity limit by stepping the clock instead of waiting for real
  // time.
  SteppedClock clock;
  {
    UpdateRig one("update-stall-mandatory");
    // The script comes through "file/", while the version folder sends B.srf through the stalling
    // path, so only the mandatory file hangs.
    one.startUpdate(server.port(), "file/mandatory.ini");
    ASSERT_EQ(one.runUntil([&] { return one.update->GetTransfer()->GetTransferCount() > 0 &&
                                        one.root.count(ET_UpdateDownloading) > 0; }),
              0);
    // The partial copy must be on disk before the clock moves; otherwise its absence at the end
    // would not show that it was deleted.
    ASSERT_EQ(one.runUntil([&] { return fs::exists(one.game.file("B.srf.upd")); }), 0);
    // The stalled piece may still arrive after a single step and restart the
    // inactivity count on a clock that then stands still: keep the clock moving.
    EXPECT_EQ(one.runUntil([&] { clock.step(70000); return false; }, 2000), ERR_UPDATE);
    EXPECT_FALSE(fs::exists(one.game.file("B.srf.upd")));
  }
  {
    std::vector<std::string> traces;
    plat::TraceSink previous = plat::setTraceSink([&](std::string_view line) { traces.emplace_back(line); });
    UpdateRig one("update-stall-background");
    // The background file comes from a stalling path: its version's folder.
    server.put("background.ini",
               script("1 Goto=A\r\n2 Goto=B\r\n",
                      update("A", "A.srf", 0, "T") +
                          "[B]\r\nCommand=update\r\nClient Path=B.srf\r\nVersion=1.0.2\r\nGroup Priority=1\r\n"
                          "Mandatory=F\r\n",
                      "1.0.1=file\r\n1.0.2=stall/100\r\n"));
    one.startUpdate(server.port(), "file/background.ini");
    // Both conditions together show the intended state: the game may start while B.srf is still
    // only partly there.
    ASSERT_EQ(one.runUntil([&] { return one.root.count(ET_UpdateDone) > 0 && fs::exists(one.game.file("B.srf.upd")); }),
              0);
    // The same stall must raise nothing here, because the file is not mandatory: the update
    // finishes and the result stays 0.
    EXPECT_EQ(one.runUntil([&] { clock.step(70000); return one.update->IsFinished(); }, 5000), 0);
    // The sink holds a reference to traces, so the previous one is put back before that vector
    // goes out of scope.
    plat::setTraceSink(previous);
    EXPECT_FALSE(fs::exists(one.game.file("B.srf.upd")));
    // Cancelling the background file must leave the finished mandatory copy alone.
    EXPECT_TRUE(fs::exists(one.game.file("A.srf.upd")));
    EXPECT_TRUE(std::any_of(traces.begin(), traces.end(),
                            [](const std::string& t) { return t.find("B.srf timed out") != std::string::npos; }));
  }
}

}  // namespace
