#pragma once
// A start-up whose files come slowly: the update rig on the testbed's nginx,
// running the content tree's PacedScript.ini (its files under /paced/, sent
// at 16 KB a second), with the game's files registered, and a loop that runs
// the downloads through the game thread's own dispatcher while a test
// watches the progress dialog.

#include <chrono>
#include <functional>
#include <string>

#include "support/ContentServer.h"
#include "support/ProgressDialogProbe.h"
#include "support/UpdateRig.h"

class PacedStartup {
 public:
  static constexpr const char* kScript = "/zantor/update/PacedScript.ini";

  explicit PacedStartup(const std::string& name) : content(name + "-content"), rig(name) {
    for (const char* srf : {"Words.srf", "Chime.srf", "Banner.srf"}) rig.registerSrf(srf);
    rig.registerFile("Notes.txt");
  }

  void start() { rig.startUpdate(content.port(), kScript); }

  // Runs the downloads and the dialog, calling watch() after every pass,
  // until done() holds, a code is raised or limitMs pass; returns the code
  // raised (0 when none).
  int16_t runUntil(const std::function<bool()>& done, const std::function<void()>& watch = {},
                   int limitMs = 30000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    int16_t raised = 0;
    while (raised == 0 && !done() && std::chrono::steady_clock::now() < end) {
      raised = progress_probe::pumpGame();
      if (raised == 0) raised = xGuard([&] { rig.root.execute(); });
      if (watch) watch();
      if (raised == 0 && !done()) plat::waitForMessage(5);
    }
    return raised;
  }

  ContentServer content;
  UpdateRig rig;
};
