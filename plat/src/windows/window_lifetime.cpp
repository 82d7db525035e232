// Creating and destroying windows, and the default procedure.

#include <algorithm>
#include <cstring>
#include <exception>

#include "plat/close_signals.h"
#include "plat/display.h"
#include "plat/queue.h"
#include "plat/thread.h"
#include "plat/window.h"
#include "controls/ControlBase.h"
#include "windows/non_client.h"
#include "windows/remote_windows.h"
#include "windows/window_limits.h"
#include "windows/window_system.h"

namespace plat {
namespace {

using detail::WindowRecord;
using detail::WindowSystem;

// Creates and destroys windows and gives the default answers to their messages. createWindow lists
// the new record under the lock before it calls the class procedure, so that handlers can already
// look the window up; a refusal or an exception sends it through destroyWindow. destroyWindow runs
// on the owner thread and takes children first, then the farewell messages, then the record
// itself. defWindowProc leads back into both parts: WM_CLOSE destroys the window, and WM_ACTIVATE
// may move the focus.
constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;

using detail::clampWindowPosition;
using detail::clampWindowSize;

// Takes topLevel from the caller because destroyWindow calls this when the record is already gone
// and can no longer be asked.
void notifyBackend(HWND hwnd, bool topLevel) {
  if (topLevel) activeDisplayBackend().topLevelChanged(hwnd);
}

}  // namespace

// The calling thread becomes the owner, on which destroyWindow will later run. Returns null for an
// unknown class, a child without a usable parent, a refusal by the procedure, or a window
// destroyed by its own handlers; exceptions from the procedure pass through after cleaning up.
HWND createWindow(DWORD exStyle, const std::string& className, const std::string& title, DWORD style, int x, int y,
                  int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* createParams) {
  detail::currentQueue();
  // The dialog and control classes exist before any window, so a control can be made by its name.
  detail::registerBuiltinClasses();
  auto& system = WindowSystem::instance();
  HWND hwnd = nullptr;
  bool topLevel = false;
  {
    std::lock_guard guard(system.lock);
    auto it = system.classes.find(detail::classKey(className));
    if (it == system.classes.end()) return nullptr;
    const bool child = (style & WS_CHILD) != 0;
    // No new children under a window on its way out: they would be orphaned.
    if (child && (!system.find(parent) || system.find(parent)->destroying)) return nullptr;
    auto window = std::make_shared<WindowRecord>();
    hwnd = detail::handleFromValue(system.nextHandle);
    // destroyWindow does not move the counter back, so a handle kept too long does not come to
    // mean the next window.
    system.nextHandle += 2;
    window->handle = hwnd;
    window->windowClass = it->second;
    // Paired with the decrement in destroyWindow, which failed creations also reach.
    ++it->second->windows;
    window->owner = currentThreadId();
    // Without WS_CHILD the parent argument is not recorded here, though CREATESTRUCT still carries
    // it.
    window->parent = child ? parent : nullptr;
    window->title = title;
    window->style = style;
    window->exStyle = exStyle;
    // For a child the menu argument holds its id.
    window->id = child ? reinterpret_cast<LONG_PTR>(menu) : 0;
    window->instance = instance;
    window->proc = it->second->info.windowProc;
    // Rounds up to whole groups of four bytes: 5 extra bytes give (5 + 3) / 4 = 2 entries.
    window->extra.assign(static_cast<size_t>((it->second->info.windowExtraBytes + 3) / 4), 0);
    window->visible = (style & WS_VISIBLE) != 0;
    window->enabled = (style & WS_DISABLED) == 0;
    // A default x overrides y as well, whatever was passed; a default width does the same to
    // height below.
    if (x == CW_USEDEFAULT) x = y = 0;
    x = clampWindowPosition(x);
    y = clampWindowPosition(y);
    if (width == CW_USEDEFAULT) {
      width = child ? 0 : kDefaultWidth;
      height = child ? 0 : kDefaultHeight;
    }
    window->rect = RECT{x, y, x + clampWindowSize(width), y + clampWindowSize(height)};
    if (child) {
      // The last in the list is on top, so a new window starts above its siblings.
      system.find(parent)->children.push_back(hwnd);
    } else {
      system.topLevels.push_back(hwnd);
      topLevel = true;
      detail::resizeFramebuffer(*window);
    }
    if (window->visible) {
      // A visible window starts with its whole client area waiting to be erased and painted.
      window->invalid = true;
      window->eraseNeeded = true;
      const SIZE client = detail::clientSizeOf(*window);
      window->invalidBox = RECT{0, 0, client.cx, client.cy};
    }
    system.windows[detail::valueFromHandle(hwnd)] = window;
  }

  // Lives only for this call, and its strings belong to the caller's arguments, so a procedure
  // must copy what it wants to keep.
  CREATESTRUCT create;
  create.createParams = createParams;
  create.instance = instance;
  create.menu = menu;
  create.parent = parent;
  create.x = x;
  create.y = y;
  create.cx = clampWindowSize(width);
  create.cy = clampWindowSize(height);
  create.style = static_cast<LONG>(style);
  create.name = title.c_str();
  create.className = className.c_str();
  create.exStyle = exStyle;
  try {
    // The two messages refuse differently: WM_NCCREATE with 0, WM_CREATE with -1. After either
    // refusal the procedure still gets WM_DESTROY and WM_NCDESTROY, so its cleanup must cope with
    // a half-made state.
    if (!detail::callProcedure(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create))) {
      destroyWindow(hwnd);
      return nullptr;
    }
    if (detail::callProcedure(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
      destroyWindow(hwnd);
      return nullptr;
    }
    // The procedure may have destroyed its own window during WM_CREATE.
    if (!isWindow(hwnd)) return nullptr;
    SIZE client{};
    {
      std::lock_guard guard(system.lock);
      if (auto* window = system.find(hwnd)) {
        client = detail::clientSizeOf(*window);
        // Noted before the first WM_SIZE, so sendSizeIfChanged stays quiet until the client size
        // differs from this one.
        window->reportedClient = client;
      }
    }
    detail::callProcedure(hwnd, WM_SIZE, SIZE_RESTORED, makeLong(static_cast<WORD>(client.cx), static_cast<WORD>(client.cy)));
    detail::callProcedure(hwnd, WM_MOVE, 0, makeLong(static_cast<WORD>(x), static_cast<WORD>(y)));
  } catch (...) {
    // A half-made window must not outlive a failed creation.
    destroyWindow(hwnd);
    throw;
  }
  // WM_SIZE and WM_MOVE ran the procedure again, so the window may be gone by now.
  if (!isWindow(hwnd)) return nullptr;
  if (style & WS_VISIBLE) detail::paintFrame(hwnd);
  // A top-level window made visible is activated, as showing it would.
  if (topLevel && (style & WS_VISIBLE) && !(exStyle & WS_EX_NOACTIVATE)) setActiveWindow(hwnd);
  // A program with windows closes them on SIGINT and SIGTERM, and other
  // programs on the screen may find them.
  if (topLevel) {
    installCloseSignals();
    detail::publishWindows();
  }
  notifyBackend(hwnd, topLevel);
  return hwnd;
}

// Returns 0 for an unknown window and 1 for one already being destroyed. An exception from a
// handler does not stop the work; it is thrown again at the end.
BOOL destroyWindow(HWND hwnd) {
  auto& system = WindowSystem::instance();
  std::vector<HWND> children;
  bool topLevel = false;
  {
    std::lock_guard guard(system.lock);
    WindowRecord* window = system.find(hwnd);
    if (!window) return 0;
    if (window->owner != currentThreadId()) {
      // Destruction runs on the owner thread, where the procedure lives.
    } else {
      if (window->destroying) return 1;  // already on its way (re-entrant call)
      // Set before any handler runs. From here on createWindow and setParent refuse to put
      // children under the window, and hit-testing passes over it.
      window->destroying = true;
      // A copy, because each child erases itself from the parent's list while the loop below runs.
      children = window->children;
      topLevel = window->parent == nullptr;
    }
  }
  // On another thread nothing has been changed yet; the whole function is run again on the owner.
  if (getWindowThreadId(hwnd) != currentThreadId())
    return detail::runOnOwnerThread(hwnd, [hwnd] { return static_cast<LRESULT>(destroyWindow(hwnd)); }) ? 1 : 0;

  std::exception_ptr error;
  // Keeps the first exception and lets the later steps run, so a throwing handler cannot leave the
  // window half destroyed.
  auto guarded = [&error](auto&& step) {
    try {
      step();
    } catch (...) {
      if (!error) error = std::current_exception();
    }
  };
  for (HWND child : children) guarded([child] { destroyWindow(child); });
  HWND lostCapture = nullptr;
  {
    std::lock_guard guard(system.lock);
    // Cleared ahead of WM_DESTROY, so that handlers do not find the dying window still holding the
    // focus, activation or capture.
    if (system.focus == hwnd) system.focus = nullptr;
    if (system.active == hwnd) system.active = nullptr;
    if (system.capture == hwnd) {
      system.capture = nullptr;
      lostCapture = hwnd;
    }
    if (WindowRecord* window = system.find(hwnd)) detail::forgetWindowMessages(system, hwnd, window->owner);
  }
  if (lostCapture) guarded([hwnd] { detail::callProcedure(hwnd, WM_CAPTURECHANGED, 0, 0); });
  guarded([hwnd] { detail::callProcedure(hwnd, WM_DESTROY, 0, 0); });
  guarded([hwnd] { detail::callProcedure(hwnd, WM_NCDESTROY, 0, 0); });
  {
    std::lock_guard guard(system.lock);
    // Looked up again, as the handlers ran without the lock.
    if (WindowRecord* window = system.find(hwnd)) {
      // A child that could not be destroyed (its thread ended or refused)
      // must not outlive its parent.
      const std::vector<HWND> left = window->children;
      for (HWND late : left) detail::dropWindowSilently(system, late);
      if (window->parent) {
        if (WindowRecord* parent = system.find(window->parent)) std::erase(parent->children, hwnd);
      } else {
        std::erase(system.topLevels, hwnd);
      }
      if (window->windowClass) --window->windowClass->windows;
      // Done a second time, since the handlers above may have caused new messages; the focus,
      // activation and capture are cleared again because a handler may have set them.
      detail::forgetWindowMessages(system, hwnd, window->owner);
      if (system.focus == hwnd) system.focus = nullptr;
      if (system.active == hwnd) system.active = nullptr;
      if (system.capture == hwnd) system.capture = nullptr;
      // Last in the block, as this may free the record that window points to.
      system.windows.erase(detail::valueFromHandle(hwnd));
    }
  }
  notifyBackend(hwnd, topLevel);
  if (error) std::rethrow_exception(error);
  return 1;
}

BOOL isWindow(HWND hwnd) {
  if (!hwnd) return 0;
  if (detail::isRemoteHandle(hwnd)) return detail::remoteIsWindow(hwnd) ? 1 : 0;
  auto& system = WindowSystem::instance();
  std::lock_guard guard(system.lock);
  return system.find(hwnd) ? 1 : 0;
}

LRESULT callWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

// The result means something different for each message: 1 lets WM_NCCREATE go on, while 0 is the
// answer to messages not listed.
LRESULT defWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE:
      return 1;
    case WM_CLOSE:
      destroyWindow(hwnd);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      beginPaint(hwnd, &ps);
      endPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      HBRUSH brush = getClassBackground(hwnd);
      auto hooks = windowDcHooks();
      RECT client;
      if (brush && hooks.fillBackground && getClientRect(hwnd, &client))
        hooks.fillBackground(hwnd, reinterpret_cast<HDC>(wParam), brush, client);
      return brush ? 1 : 0;
    }
    case WM_SYSCOMMAND:
      // The low four bits are dropped before comparing: 0xF063 is treated as 0xF060.
      switch (wParam & 0xFFF0) {
        // Goes through WM_CLOSE and not straight to destroyWindow, so the window's procedure can
        // ask first or refuse.
        case SC_CLOSE: sendMessage(hwnd, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: showWindow(hwnd, SW_MINIMIZE); break;
        case SC_RESTORE: showWindow(hwnd, SW_RESTORE); break;
        default: break;
      }
      return 0;
    case WM_SETTEXT: {
      bool topLevel = false;
      {
        auto& system = WindowSystem::instance();
        std::lock_guard guard(system.lock);
        WindowRecord* window = system.find(hwnd);
        if (!window) return 0;
        const char* text = reinterpret_cast<const char*>(lParam);
        // The text is copied into the record, and a null pointer gives an empty title.
        window->title = text ? text : "";
        topLevel = window->parent == nullptr;
      }
      detail::paintFrame(hwnd);
      if (topLevel) activeDisplayBackend().topLevelChanged(hwnd);
      return 1;
    }
    case WM_SETICON:
    case WM_GETICON: {
      HICON previous = nullptr;
      bool topLevel = false;
      {
        auto& system = WindowSystem::instance();
        std::lock_guard guard(system.lock);
        WindowRecord* window = system.find(hwnd);
        if (!window) return 0;
        // Every value other than ICON_SMALL means the large icon. Setting returns the icon it
        // replaces, which is not released here.
        HICON& slot = wParam == ICON_SMALL ? window->smallIcon : window->icon;
        previous = slot;
        if (message == WM_SETICON) slot = reinterpret_cast<HICON>(lParam);
        topLevel = window->parent == nullptr;
      }
      if (message == WM_SETICON) {
        detail::paintFrame(hwnd);
        if (topLevel) activeDisplayBackend().topLevelChanged(hwnd);
      }
      return reinterpret_cast<LRESULT>(previous);
    }
    case WM_ACTIVATE:
      // An activated window takes the keyboard unless it or a child has it.
      if (loWord(wParam) != WA_INACTIVE && !hiWord(wParam)) {
        HWND focus = getFocus();
        bool inside = false;
        // Climbs from the focused window through its parents until it meets hwnd or runs out.
        for (HWND w = focus; w && !inside; w = getParent(w)) inside = w == hwnd;
        // The active window is recorded before WM_ACTIVATE is sent, so while that still holds,
        // setFocus does not activate it again.
        if (!inside) setFocus(hwnd);
      }
      return 0;
    case WM_MOUSEWHEEL:
      // An unhandled wheel turn climbs from parent to parent until one handles it or the top-level
      // window is reached.
      if (HWND parent = getParent(hwnd)) return sendMessage(parent, message, wParam, lParam);
      return 0;
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
      auto& system = WindowSystem::instance();
      std::lock_guard guard(system.lock);
      WindowRecord* window = system.find(hwnd);
      if (!window) return 0;
      // Counted in bytes, without the closing zero.
      if (message == WM_GETTEXTLENGTH) return static_cast<LRESULT>(window->title.size());
      char* buffer = reinterpret_cast<char*>(lParam);
      if (!buffer || wParam == 0) return 0;
      // wParam is the buffer size with room for the closing zero; the check for 0 above keeps the
      // subtraction from wrapping. A 10-byte title with wParam 5 copies 4 bytes, adds the zero and
      // returns 4.
      const size_t n = std::min<size_t>(window->title.size(), wParam - 1);
      std::memcpy(buffer, window->title.data(), n);
      buffer[n] = '\0';
      return static_cast<LRESULT>(n);
    }
    default:
      return 0;
  }
}

}  // namespace plat
