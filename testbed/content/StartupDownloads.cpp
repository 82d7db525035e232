// zev_startup_downloads: the game's start-up downloads against the testbed's
// content server, as `make run` shows them until the game client runs them
// itself: the dispatch file, the update script, the mandatory groups and the
// background ones, then the resource manager swapping the copies in.
//   zev_startup_downloads --port N [--game-folder DIR]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "ProgressEcho.h"
#include "duvo/core/EventArgs.h"
#include "duvo/core/EventHandler.h"
#include "duvo/core/xError.h"
#include "duvo/io/xDecompress.h"
#include "duvo/io/xFile.h"
#include "duvo/io/xSock.h"
#include "duvo/io/xSockQ.h"
#include "duvo/media/SrfManager.h"
#include "game/core/xPump.h"
#include "game/startup/DispatchClient.h"
#include "game/startup/DispatchInfo.h"
#include "game/startup/StartupProgressDialog.h"
#include "game/startup/UpdateScript.h"
#include "plat/queue.h"

namespace {

// The files the testbed's update script brings; the game registers its own.
const char* const kTestbedFiles[] = {"Words.srf", "Chime.srf", "Banner.srf", "Notes.txt"};

// Links the two download clients: it receives their events and hands the dispatch result on to the
// update script. main's loop reads updateDone and cancelled to know when to stop.
class Driver : public EventHandler {
 public:
  Driver() : EventHandler(nullptr) {}
  int ReceiveEvent(Msg& event) override {
    switch (event.GetCode()) {
      case ET_DispatchDone: {
        // The result is copied into the member first, because the start event below carries only a
        // pointer to it and is delivered later; a local copy would be gone by then.
        info = *static_cast<const DispatchInfo*>(EventArgs::PointerArg(event, 0));
        std::printf("dispatch: %d content server(s), game list on %s:%d %s (bot %s)\n", info.contentServerCount,
                    info.gameListServers[0].serverName, info.gameListServers[0].port,
                    info.gameListServers[0].channelName.c_str(), info.gameListServers[0].botNickname.c_str());
        Msg start = EventArgs::MakePointer(ET_Start, &info);
        PostEvent(update, start);
        break;
      }
      case ET_UpdateDownloading:
        std::printf("update: the game waits for its mandatory files\n");
        break;
      // This means only that the mandatory files are in. The loop in main goes on until
      // update.IsFinished() as well, so the background groups still arrive.
      case ET_UpdateDone:
        std::printf("update: the game may start; later groups go on in the background\n");
        ProgressClose();
        updateDone = true;
        break;
      default:
        break;
    }
    return 1;
  }
  UpdateScript* update = nullptr;
  DispatchInfo info;
  bool updateDone = false;
  bool cancelled = false;
};

// The dialog's Cancel (or Enter): the run ends as the game's start-up does.
int32_t onProgress(int32_t code, int32_t, void* context) {
  // The context is the Driver given to StartupProgressDialog::Create. Cancelling only sets a flag
  // here; main's loop sees it at its next check and leaves.
  if (code == PROGRESS_CANCELLED) static_cast<Driver*>(context)->cancelled = true;
  return code;
}

int usage() {
  std::fprintf(stderr, "usage: zev_startup_downloads --port N [--game-folder DIR]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int port = 0;
  std::string folder = std::filesystem::temp_directory_path() / "zev-startup-downloads";
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--port") == 0) {
      port = std::atoi(argv[i + 1]);
    } else if (std::strcmp(argv[i], "--game-folder") == 0) {
      folder = argv[i + 1];
    } else {
      return usage();
    }
  }
  // A missing port stays 0 and atoi gives 0 for text without a number, so both end here along with
  // values such as 65536.
  if (port <= 0 || port > 65535) return usage();
  std::filesystem::create_directories(folder);
  std::printf("game folder: %s\n", folder.c_str());

  // The libraries start in the order file, socket, socket queue, decompressor, and are cleaned up
  // in the reverse order at the end of main.
  xFileStartup(50);
  plat::WSADATA wsa;
  xSockStartup(nullptr, 0x0101, &wsa, 12);
  xSockQStartup(16, "", 60000, -1);
  xDecompressStartup();
  int16_t code = 0;
  {
    // The inner block destroys the manager, both clients and the driver before the library cleanup
    // calls that follow it. The driver is declared first, so it is destroyed last, after the
    // objects that hold its address.
    Driver driver;
    SrfManager manager(&driver);
    for (const char* name : kTestbedFiles) {
      const std::string path = folder + "/" + name;
      if (std::strstr(name, ".srf")) {
        manager.AddSrfFile(name, path.c_str(), nullptr);
      } else {
        manager.AddFile(name, "File", path.c_str(), nullptr);
      }
    }
    DispatchClient dispatch(&driver);
    UpdateScript update(&driver);
    // Must be set before the first event is handled: the driver posts the start event to this
    // pointer once the dispatch file is in.
    driver.update = &update;
    if (StartupProgressDialog::Create(nullptr, &onProgress, &driver) == nullptr)
      std::fprintf(stderr, "the progress dialog could not be made; the downloads go on without it\n");
    ProgressEcho echo;
    // The guard turns an error raised in the setup or the loop into a code. With 0 the swap below
    // may go ahead; another value skips it and makes the program return 1.
    code = xGuard([&] {
      dispatch.SetUserAgent("ZNT/1.0");
      update.SetUserAgent("ZNT/1.0");
      update.SetProgramFileSpec(xFileSpec((folder + "/Zantor.so").c_str()));
      Msg request = EventArgs::MakeDispatchRequest("127.0.0.1", port, "/zantor/dispatch/client/Dispatch.ini",
                                                   (folder + "/Dispatch.ini").c_str(), "ZNT", "1.0.0");
      driver.PostEvent(&dispatch, request);
      // Both conditions are needed: the mandatory files may be done while later groups are still
      // loading. A cancel ends the loop at once, whatever is unfinished.
      while (!(driver.updateDone && update.IsFinished()) && !driver.cancelled) {
        // The game thread's dispatcher: the dialog gets its keys.
        plat::MSG msg;
        while (plat::peekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) xDispatchMessage(&msg);
        driver.execute();
        // The current dialog is asked for on each pass, as ProgressClose may have ended it during
        // execute().
        if (StartupProgressDialog* dialog = StartupProgressDialog::Current()) echo.Update(dialog->Window());
        plat::waitForMessage(5);
      }
    });
    // Covers the cancelled and failed runs, in which ET_UpdateDone may not have closed the dialog.
    // After a normal run this is a second call.
    ProgressClose();
    if (driver.cancelled) std::printf("cancelled: the downloads end, nothing half-loaded is kept\n");
    if (code == 0 && !driver.cancelled) {
      // Replacements are applied after the loop, when no download is still being waited for.
      manager.ApplyReplacements();
      std::printf("swapped in by the resource manager:\n");
      for (const char* name : kTestbedFiles) {
        const std::filesystem::path path = folder + "/" + name;
        // file_size throws for a missing file, so a file that was not delivered is left out of the
        // list.
        if (std::filesystem::exists(path))
          std::printf("  %-12s %8ju bytes\n", name, static_cast<uintmax_t>(std::filesystem::file_size(path)));
      }
    }
  }
  xDecompressCleanup();
  xSockQCleanup();
  xSockCleanup();
  xFileCleanup();
  if (code) {
    std::fprintf(stderr, "start-up downloads failed with error %d\n", code);
    return 1;
  }
  return 0;
}
