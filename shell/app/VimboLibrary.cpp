#include "app/VimboLibrary.h"

#include <atomic>
#include <vector>

#include "core/ShellCore.h"
#include "core/ShellManifest.h"
#include "core/ShellMessageBox.h"
#include "core/ShellStrings.h"
#include "plat/cursor.h"
#include "plat/fileio.h"
#include "plat/gdi.h"
#include "plat/messages.h"
#include "plat/module.h"
#include "plat/queue.h"
#include "plat/thread.h"
#include "plat/window.h"

namespace shell {
namespace {

using StartupProc = int (*)();
using ShutdownProc = void (*)();
using BeginPlayProc = int (*)(void*, int, plat::HWND, plat::RECT*, int, void (*)(int));
using EndPlayProc = void (*)();
using IsPlayingProc = int (*)();

constexpr const char* kStartupName = "?VimboStartup@@YGHXZ";
constexpr const char* kShutdownName = "?VimboShutdown@@YGXXZ";
constexpr const char* kBeginPlayName = "?VimboBeginPlay@@YGHPAXHPAUHWND__@@PAUtagRECT@@HP6GXH@Z@Z";
constexpr const char* kEndPlayName = "?VimboEndPlay@@YAXXZ";
constexpr const char* kIsPlayingName = "?VimboIsPlaying@@YGHXZ";

// A movie the shell reads whole; the player has its own caps inside.
constexpr size_t kLargestMovie = 64u << 20;
constexpr int kWaveMapper = -1;

struct Entries {
  std::atomic<StartupProc> startup{nullptr};
  std::atomic<ShutdownProc> shutdown{nullptr};
  std::atomic<BeginPlayProc> beginPlay{nullptr};
  std::atomic<EndPlayProc> endPlay{nullptr};
  std::atomic<IsPlayingProc> isPlaying{nullptr};
  void Clear() {
    startup = nullptr, shutdown = nullptr, beginPlay = nullptr, endPlay = nullptr, isPlaying = nullptr;
  }
};
Entries entries;
std::atomic<bool> playDone{false};
// The play window of the play under way (null between plays).
std::atomic<plat::HWND> playWindow{nullptr};
// The thread of the play under way (0 between plays).
std::atomic<plat::ThreadId> playThread{0};
// Asks the play's own thread to end the play (from another thread).
constexpr plat::UINT kEndPlayMessage = plat::WM_USER + 1;
std::atomic<bool> playCompleted{false};

template <typename T>
T Bind(plat::HMODULE module, const char* name) {
  return reinterpret_cast<T>(plat::getProcAddress(module, name));
}

}  // namespace

VimboLibrary::VimboLibrary(plat::HWND parent, Loader loader) : parent_(parent), loader_(std::move(loader)) {
  if (!loader_) loader_ = [](std::string_view name, std::string* why) { return LoadVerifiedModule(name, why); };
}

VimboLibrary::~VimboLibrary() {
  if (!library_) return;
  if (EndPlayProc end = entries.endPlay) end();
  if (ShutdownProc shut = entries.shutdown) shut();
  entries.Clear();
  plat::freeModule(library_);
  library_ = nullptr;
}

bool VimboLibrary::IsBound() const { return library_ != nullptr && entries.beginPlay != nullptr; }

int VimboLibrary::Load() {
  if (IsBound()) return 0;
  std::string why;
  plat::HMODULE module = loader_(kLibraryName, &why);
  if (!module) {
    const std::string text = LoadShellString(143);
    ShellMessageBox(plat::MB_OK, kMessageError, "%s", text.c_str());
    RequestQuit();
    return kNoLibrary;
  }
  const auto startup = Bind<StartupProc>(module, kStartupName);
  const auto shutdown = Bind<ShutdownProc>(module, kShutdownName);
  const auto beginPlay = Bind<BeginPlayProc>(module, kBeginPlayName);
  const auto endPlay = Bind<EndPlayProc>(module, kEndPlayName);
  const auto isPlaying = Bind<IsPlayingProc>(module, kIsPlayingName);
  if (!startup || !shutdown || !beginPlay || !endPlay || !isPlaying) {
    plat::freeModule(module);
    ShellMessageBox(plat::MB_OK, kMessageError, "%s", "Failed to load Vimbo.dll functions.");
    RequestQuit();
    return kMissingExport;
  }
  library_ = module;
  entries.startup = startup, entries.shutdown = shutdown, entries.beginPlay = beginPlay;
  entries.endPlay = endPlay, entries.isPlaying = isPlaying;
  return startup();
}

void VimboLibrary::OnPlayDone(int code) {
  if (EndPlayProc end = entries.endPlay) end();
  playDone = true;
  playCompleted = code != 0;
}

bool VimboLibrary::LastPlayCompleted() { return playCompleted; }

int VimboLibrary::BeginPlay(void* movie, int size, plat::HWND window, plat::RECT* rect) {
  BeginPlayProc begin = entries.beginPlay;
  if (!begin) return kNotBound;
  playDone = false;
  return begin(movie, size, window, rect, kWaveMapper, &VimboLibrary::OnPlayDone);
}

void VimboLibrary::EndPlay() {
  // The player belongs to the thread that plays, which waits for messages:
  // an end asked from another thread (Esc on the main window) goes there as
  // a message, which also wakes that thread's loop.
  if (plat::HWND window = playWindow; window && plat::getWindowThreadId(window) != plat::currentThreadId()) {
    (void)plat::postMessage(window, kEndPlayMessage, 0, 0);
    return;
  }
  if (EndPlayProc end = entries.endPlay) end();
  playDone = true;
}

void VimboLibrary::Close() {
  closing_ = true;
  // Also as a thread message: the play window may go with its parent before
  // the play's thread has read what was posted to the window.
  if (plat::ThreadId thread = playThread; thread && thread != plat::currentThreadId())
    (void)plat::postThreadMessage(thread, kEndPlayMessage, 0, 0);
  EndPlay();
}

bool VimboLibrary::IsPlaying() const {
  IsPlayingProc playing = entries.isPlaying;
  return playing && playing() != 0;
}

plat::LRESULT VimboLibrary::PlayWindowProc(plat::HWND window, plat::UINT message, plat::WPARAM wParam,
                                           plat::LPARAM lParam) {
  switch (message) {
    case plat::WM_PAINT: {
      // The player draws in its own child; this window only validates.
      plat::validateRect(window, nullptr);
      return 0;
    }
    case plat::WM_CLOSE:
    case plat::WM_QUIT:
    case plat::WM_ENDSESSION:
      plat::destroyWindow(window);
      return 0;
    case plat::WM_LBUTTONDOWN:
      return 0;
    case kEndPlayMessage:
      if (EndPlayProc end = entries.endPlay) end();
      playDone = true;
      return 0;
    default:
      return plat::defWindowProc(window, message, wParam, lParam);
  }
}

int VimboLibrary::PlayFile(const std::string& path) {
  if (closing_) return 0;
  std::string movie;
  if (plat::readWholeFile(path, movie, kLargestMovie) != 0 || movie.empty()) {
    // Nothing is shown for a movie that cannot be read; it is skipped.
    EndPlay();
    return -1;
  }
  plat::WindowClass windowClass;
  windowClass.style = plat::CS_HREDRAW | plat::CS_VREDRAW;
  windowClass.windowProc = &VimboLibrary::PlayWindowProc;
  windowClass.cursor = plat::loadCursor(nullptr, plat::IDC_ARROW);
  windowClass.background = static_cast<plat::HBRUSH>(plat::getStockObject(plat::BLACK_BRUSH));
  windowClass.className = kPlayWindowClass;
  (void)plat::registerClass(windowClass);  // a repeated registration fails without harm

  plat::RECT client{};
  plat::getClientRect(parent_, &client);
  plat::HWND window = plat::createWindow(0, kPlayWindowClass, "", plat::WS_CHILD | plat::WS_VISIBLE, 0, 0,
                                         client.right - client.left, client.bottom - client.top, parent_, nullptr,
                                         nullptr, nullptr);
  if (!window) return 0;
  playThread = plat::currentThreadId();
  playWindow = window;
  plat::RECT rect{};
  plat::getClientRect(window, &rect);
  // A close that came before the window was known has ended no play: the
  // loop below then does not wait.
  if (closing_ || BeginPlay(movie.data(), static_cast<int>(movie.size()), window, &rect) != 0) {
    EndPlay();
  } else {
    plat::MSG msg;
    while (IsPlaying() && !playDone && !closing_) {
      const int got = plat::getMessage(&msg, nullptr, 0, 0);
      if (got <= 0) continue;  // a WM_QUIT taken here is dropped
      plat::translateMessage(&msg);
      plat::dispatchMessage(&msg);
    }
    // Left for a close: the play ends here, on its own thread.
    if (IsPlaying()) {
      if (EndPlayProc end = entries.endPlay) end();
      playDone = true;
    }
  }
  playWindow = nullptr;
  playThread = 0;
  if (plat::isWindow(window)) plat::destroyWindow(window);
  return 0;
}

}  // namespace shell
