#include "game/core/GameThread.h"

#include <cstddef>
#include <cstdio>
#include <string>

#include "duvo/core/xCurrentFolder.h"
#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"
#include "duvo/core/xMemory.h"
#include "duvo/core/xMessageBox.h"
#include "duvo/gfx/xCanvasHost.h"
#include "game/core/ClientDLLstartRecord.h"
#include "game/core/Desktop.h"
#include "game/core/EntryPoints.h"
#include "game/core/ErrorDisplay.h"
#include "game/core/GameThreadState.h"
#include "game/core/XApplication.h"
#include "game/core/xKeyQueue.h"
#include "game/core/xPump.h"
#include "plat/display.h"
#include "plat/instance_lock.h"
#include "plat/messages.h"
#include "plat/module.h"
#include "plat/queue.h"
#include "plat/timer.h"
#include "plat/window.h"

namespace {
constexpr size_t kMaxLibraryPath = 280;
constexpr size_t kMaxLockName = 255;
constexpr size_t kMemoryProbeBytes = 4000000;
constexpr plat::UINT kThreadTimerMs = 33;

ApplicationFactory applicationFactory = nullptr;

int16_t checkEnvironment() {
  // Every processor and system this runs on is past the old minimums, so
  // only the display is checked.
  xGameThread().runningOnNT = 1;
  plat::DisplayMode mode = plat::getDisplayMode();
  if (mode.bitsPerPixel < 8) return ERR_COLOR_DEPTH;
  if (mode.width < 640 || mode.height < 480) return ERR_WINDOW_SIZE;
  return 0;
}

// The library's own handle when the shell gave none (or a stale one); null
// (the program) when the game is linked into a program, as in tests.
plat::HINSTANCE libraryInstance(plat::HINSTANCE given) {
  if (given && plat::moduleIsLoaded(given)) return given;
  return plat::moduleFromAddress(reinterpret_cast<const void*>(&ClientDLLthread));
}

void libraryPath(plat::HINSTANCE instance, char* buffer, size_t size) {
  std::snprintf(buffer, size, "%s", plat::moduleFileName(instance).c_str());
}

// The drawing layer pumps through the game thread's own pump.
void pumpForCanvas() { xPumpMessage(); }

// What the drawing layer needs from this thread: the library's module, the
// shell's window and rectangle from the start record, the pump, the resource
// probe and whether drawing is flushed (as on the systems that batch it).
void installCanvasHost(const GameThreadState& state) {
  const ClientDLLstartRecord& start = xStartRecord();
  xCanvasHost host;
  host.instance = state.instance;
  host.parent = start.parent;
  host.left = start.left;
  host.top = start.top;
  host.right = start.right;
  host.bottom = start.bottom;
  host.pumpOnce = pumpForCanvas;
  host.lowResources = xLowResources;
  host.flushAfterDrawing = state.runningOnNT != 0;
  xSetCanvasHost(host);
}

void postQuitToParent() {
  plat::HWND parent = xGameThread().parent;
  // The parent may go away meanwhile; then nobody waits for the quit.
  if (parent && plat::isWindow(parent)) (void)plat::postMessage(parent, plat::WM_QUIT, 0, 0);
}

void runLoop(XApplication* application) {
  GameThreadState& state = xGameThread();
  while (xErrorCode == 0) {
    int16_t code = xGuard([&] {
      application->Start();
      while (xErrorCode == 0) {
        state.waitFlag = 1;
        xPumpMessage();
        state.waitFlag = 0;
        application->RunStep();
      }
    });
    state.waitFlag = 0;
    // Completed without a raise: a guarded function handled an error and left
    // xErrorCode set; xGuard has cleared it, and the next pass starts again.
    if (code == ERR_RESTART) {
      application->Restart();
      xErrorCode = 0;
      continue;
    }
    if (code != 0) break;
  }
}
}  // namespace

void xSetApplicationFactory(ApplicationFactory factory) { applicationFactory = factory; }

XApplication* xCreateApplication() { return applicationFactory ? applicationFactory() : CreateGameClient(); }

void xInstanceLockName(const char* path, char* buffer, size_t size) {
  size_t limit = size < kMaxLockName + 1 ? size : kMaxLockName + 1;
  std::snprintf(buffer, limit, "%s", path ? path : "");
}

plat::DWORD ClientDLLthread(void* instanceArgument) {
  GameThreadState& state = xGameThread();
  plat::InstanceLock instanceLock;
  uintptr_t threadTimer = 0;
  try {
    state = GameThreadState{};
    state.instance = libraryInstance(static_cast<plat::HINSTANCE>(instanceArgument));
    state.parent = xStartRecord().parent;
    xErrorCode = 0;
    xKeyQueueClear();
    xSetMessageBoxOwner(state.parent);
    plat::ensureMessageQueue();
    xGameThreadQueueReady();

    char path[kMaxLibraryPath + 1];
    libraryPath(state.instance, path, sizeof path);
    // The library's folder becomes the library's own current folder; the
    // process's current folder belongs to the host and is left alone.
    char folder[kMaxLibraryPath + 1];
    xFolderOfPath(path, folder, sizeof folder);
    xSetCurrentFolder(folder);

    int16_t code = checkEnvironment();
    if (code == 0) {
      char lockName[kMaxLockName + 1];
      xInstanceLockName(path, lockName, sizeof lockName);
      instanceLock = plat::InstanceLock::acquire(lockName);
      if (!instanceLock.held()) {
        // Another game holds the library: leave at once, without a message.
        postQuitToParent();
        return 0;
      }

      installCanvasHost(state);
      xSetErrorSubject(nullptr);
      void* probe = nullptr;
      code = xGuard([&] {
        threadTimer = plat::setTimer(nullptr, 1, kThreadTimerMs, nullptr);
        if (threadTimer == 0) xThrow(ERR_PLAT_TIMER);
        probe = xMemAlloc(kMemoryProbeBytes);
        if (probe == nullptr) xThrow(ERR_NO_MEMORY);
        state.application = xCreateApplication();
        if (state.application == nullptr) xThrow(ERR_NO_MEMORY);
      });
      xMemFree(probe);
    }
    xErrorCode = code;

    if (code == 0) runLoop(state.application);

    int16_t finalCode = xErrorCode;
    delete state.application;
    state.application = nullptr;
    if (finalCode > 0) xShowErrorDisplay(state.instance, finalCode);
    postQuitToParent();
  } catch (...) {
    // Nothing leaves the thread: skip the display, still tell the parent.
    delete state.application;
    state.application = nullptr;
    postQuitToParent();
  }
  if (threadTimer) plat::killTimer(nullptr, threadTimer);
  // The lock is released as the thread ends (instanceLock's destructor), so a
  // later start in the same process can take it again.
  return 0;
}
