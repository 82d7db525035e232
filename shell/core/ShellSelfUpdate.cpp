#include "core/ShellSelfUpdate.h"

#include <algorithm>

#include "core/FileListEntry.h"
#include "core/ShellCore.h"
#include "core/ShellFolder.h"
#include "core/ShellIni.h"
#include "core/ShellLog.h"
#include "core/ShellManifest.h"
#include "core/ShellMessageBox.h"
#include "core/ShellPaths.h"
#include "core/ShellStrings.h"
#include "core/Updater.h"
#include "plat/clock.h"
#include "plat/fileio.h"
#include "plat/messages.h"
#include "plat/spawn.h"
#include "plat/thread.h"

namespace shell {
namespace {

bool Fail(unsigned id) {
  const std::string text = LoadShellString(id);
  ShellMessageBox(plat::MB_OK, kMessageError, "%s", text.c_str());
  RequestQuit();
  return false;
}

}  // namespace

std::string CompressedProgramName(const std::string& programPath) {
  std::string name = FileNameOf(programPath);
  if (!name.empty()) name.back() = '_';
  return name;
}

bool CheckShellUpdate(ShellCore& core, Updater& updater, const std::string& programPath,
                      const std::string& ownVersion) {
  // 1. The version rule: any difference hands over.
  if (ownVersion == core.Config().shellVersion) return true;

  const std::string compressedName = CompressedProgramName(programPath);
  if (compressedName.empty()) return true;
  // Only a program the signed manifest names may replace this one; the
  // manifest is fetched beside shell.cfg, so its fetch must have ended (well
  // or not) before the decision.
  if (!core.WaitForFile(kManifestFile, kManifestWaitMs)) WriteShellLog("The manifest fetch did not end in time.");
  if (core.IsQuitting()) return false;
  const auto manifest = LoadShellManifest();
  const ManifestEntry* listed = manifest ? manifest->Find(compressedName) : nullptr;
  if (!listed) {
    WriteShellLog("Version " + core.Config().shellVersion + " is published, but no signed manifest names " +
                  compressedName + ": going on with version " + ownVersion + ".");
    return true;
  }
  // The self-updater runs with the member's rights: it must be there and be
  // the one the manifest lists before anything is fetched for it.
  const std::string updaterPath = GetShellFolder() + kShellUpdaterProgram;
  if (!plat::fileExists(updaterPath)) return Fail(198);
  if (const ManifestCheck check = CheckFileAgainst(manifest, kShellUpdaterProgram, updaterPath);
      check != ManifestCheck::kMatches) {
    WriteShellLog(std::string("The self-updater ") + kShellUpdaterProgram + " " + ManifestCheckText(check) +
                  "; it is not started, and the shell goes on with version " + ownVersion + ".");
    return true;
  }

  // 2. The download, with the size the manifest gives (the expanded program
  // must come out at that size).
  updater.QueueFile(FileListEntry(compressedName, static_cast<int32_t>(listed->size), "1-1-1999 12:00p"));
  updater.StartDownloads();

  // 3. to 5. The wait, pumping. It ends when the downloads are done, when a
  // failed download asks to quit, or at the latest after the time-out: an
  // updater that never answers no longer holds the start for ever.
  const int setting = ShellIniReadInt("NewShellDownloadTimeout", "120000", kShellIniFile, true);
  const plat::DWORD wait = static_cast<plat::DWORD>(std::max(0, setting));
  if (core.IsQuitting()) return false;
  const plat::DWORD start = plat::tickCount();
  while (wait > 0 && !updater.DownloadsDone()) {
    core.PumpMessages();
    if (core.IsQuitting()) return false;
    const plat::DWORD elapsed = plat::tickCount() - start;
    if (elapsed >= wait) {
      WriteShellLog("The new shell did not arrive in time.");
      break;
    }
    plat::sleepMilliseconds(std::min<plat::DWORD>(100, wait - elapsed));
  }

  // 6. The new program must be there, and be the one the manifest names.
  const std::string compressedPath = GetShellFolder() + compressedName;
  if (!plat::fileExists(compressedPath)) return Fail(197);
  const ManifestCheck check = CheckFileAgainst(manifest, compressedName, compressedPath);
  if (check != ManifestCheck::kMatches) {
    WriteShellLog("The downloaded shell " + std::string(ManifestCheckText(check)) + "; it is not installed.");
    (void)plat::deleteFile(compressedPath);
    return true;
  }

  // 7. and 8. The hand-over, to the updater checked above (checked again:
  // the downloads ran meanwhile).
  if (CheckFileAgainst(manifest, kShellUpdaterProgram, updaterPath) != ManifestCheck::kMatches) {
    WriteShellLog(std::string("The self-updater ") + kShellUpdaterProgram + " changed; it is not started.");
    (void)plat::deleteFile(compressedPath);
    return true;
  }
  const plat::SpawnResult started =
      plat::startProgram({updaterPath, programPath, compressedPath, core.ConfigURL()}, GetShellFolder());
  if (started.error != 0) {
    const std::string text = LoadShellString(117);
    ShellMessageBox(plat::MB_OK, kMessageError, "%s", text.c_str());
  }
  RequestQuit();
  return false;
}

}  // namespace shell
