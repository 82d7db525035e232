// Window fields, relations and look-up.

#include <unistd.h>

#include <algorithm>

#include "plat/queue.h"
#include "plat/window.h"
#include "windows/remote_windows.h"
#include "windows/window_system.h"

namespace plat {
namespace {

using detail::WindowRecord;
using detail::WindowSystem;

// Reads and changes the stored fields of windows and finds windows by parent, id, class or title.
// Each look-up takes the window system's lock and gives null, zero or an empty value for an
// unknown handle. Enumerations copy the handles first and call the visitor without the lock. Text
// is read and set through messages to the window's procedure, while some queries on windows of
// other programs go to the remote calls. This limit caps the text length that getWindowText
// accepts from a window.
constexpr size_t kMaxTextLength = 65535;

// Lock held: the slot for a non-negative index, or null when out of range.
LONG_PTR* extraSlot(WindowRecord& window, int index) {
  // Indexes step by 4 but each slot holds a whole LONG_PTR: index 8 is slot 2, and 6 is refused.
  if (index < 0 || index % 4 != 0) return nullptr;
  const size_t slot = static_cast<size_t>(index / 4);
  return slot < window.extra.size() ? &window.extra[slot] : nullptr;
}

// Lock held. Lists each child directly before its own descendants, and leaves out the parent
// itself.
void collectDescendants(WindowSystem& system, HWND parent, std::vector<HWND>& out) {
  WindowRecord* window = system.find(parent);
  if (!window) return;
  for (HWND child : window->children) {
    out.push_back(child);
    collectDescendants(system, child, out);
  }
}

}  // namespace

// Returns the replaced procedure, so that the caller can chain to it or put it back. A null
// procedure is refused and changes nothing.
WNDPROC setWindowProc(HWND hwnd, WNDPROC proc) {
  auto& system = WindowSystem::instance();
  std::lock_guard guard(system.lock);
  WindowRecord* window = system.find(hwnd);
  if (!window || !proc) return nullptr;
  WNDPROC previous = window->proc;
  window->proc = proc;
  return previous;
}

WNDPROC getWindowProc(HWND hwnd) {
  auto& system = WindowSystem::instance();
  std::lock_guard guard(system.lock);
  WindowRecord* window = system.find(hwnd);
  return window ? window->proc : nullptr;
}

LONG_PTR getWindowLongPtr(HWND hwnd, int index) {
  auto& system = WindowSystem::instance();
  std::lock_guard guard(system.lock);
  WindowRecord* window = system.find(hwnd);
  if (!window) return 0;
  switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(window->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(window->instance);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(window->parent);
    case GWLP_ID: return window->id;
    // Visibility is kept in a field of its own, so the stored style's bit is replaced by that
    // field's value.
    case GWL_STYLE: return static_cast<LONG_PTR>((window->style & ~WS_VISIBLE) | (window->visible ? WS_VISIBLE : 0));
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(window->exStyle);
    case GWLP_USERDATA: return window->userData;
    default: {
      LONG_PTR* slot = extraSlot(*window, index);
      return slot ? *slot : 0;
    }
  }
}

// Returns the previous value, or 0 on failure, which looks the same as a previous value of 0. Only
// the record changes: no message is sent and nothing is redrawn here.
LONG_PTR setWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
  auto& system = WindowSystem::instance();
  std::lock_guard guard(system.lock);
  WindowRecord* window = system.find(hwnd);
  if (!window) return 0;
  LONG_PTR previous = 0;
  switch (index) {
    case GWLP_WNDPROC:
      previous = reinterpret_cast<LONG_PTR>(window->proc);
      // Zero leaves the procedure in place, so a window cannot lose it this way; the current one
      // is still returned.
      if (value) window->proc = reinterpret_cast<WNDPROC>(value);
      return previous;
    case GWLP_ID:
      previous = window->id;
      window->id = value;
      return previous;
    case GWL_STYLE:
      previous = static_cast<LONG_PTR>((window->style & ~WS_VISIBLE) | (window->visible ? WS_VISIBLE : 0));
      window->style = static_cast<DWORD>(value);
      // Keeps the visibility field in step with the new style, since getWindowLongPtr reports the
      // bit from there.
      window->visible = (window->style & WS_VISIBLE) != 0;
      return previous;
    case GWL_EXSTYLE:
      previous = static_cast<LONG_PTR>(window->exStyle);
      window->exStyle = static_cast<DWORD>(value);
      return previous;
    case GWLP_USERDATA:
      previous = window->userData;
      window->userData = value;
      return previous;
    case GWLP_HINSTANCE:
    case GWLP_HWNDPARENT:
      return 0;  // fixed at creation
    default: {
      LONG_PTR* slot = extraSlot(*window, index);
      // An index that is negative, not a multiple of 4 or beyond the extra slots stores nothing.
      if (!slot) return 0;
      previous = *slot;
      *slot = value;
      return previous;
    }
  }
}

HWND getParent(HWND hwnd) {
  auto& system = WindowSystem::instance();
  std::lock_guard guard(system.lock);
  WindowRecord* window = system.find(hwnd);
  return window ? window->parent : nullptr;
}

// Works on a snapshot, so the visitor may create or destroy windows. Children made during the walk
// are not visited, and a visitor returning false ends it.
void enumChildWindows(HWND parent, const std::function<bool(HWND)>& visitor) {
  std::vector<HWND> all;
  {
    auto& system = WindowSystem::instance();
    std::lock_guard guard(system.lock);
    collectDescendants(system, parent, all);
  }
  // A window destroyed by an earlier visit is skipped without ending the walk.
  for (HWND hwnd : all)
    if (isWindow(hwnd) && !visitor(hwnd)) return;
}

void enumWindows(const std::function<bool(HWND)>& visitor) {
  std::vector<HWND> all;
  {
    auto& system = WindowSystem::instance();
    std::lock_guard guard(system.lock);
    // The copy keeps the order of the top-level list, and the visits follow it.
    all = system.topLevels;
  }
  for (HWND hwnd : all)
    if (isWindow(hwnd) && !visitor(hwnd)) return;
}

// The class is compared without regard to case, the title exactly, and an empty string matches
// any. This process's windows come first; the remote search starts only after the lock is
// released.
HWND findWindow(const std::string& className, const std::string& title) {
  {
    auto& system = WindowSystem::instance();
    std::lock_guard guard(system.lock);
    const std::string key = detail::classKey(className);
    for (HWND hwnd : system.topLevels) {
      WindowRecord* window = system.find(hwnd);
      // A window being destroyed is passed over, so the caller does not get a handle about to
      // become invalid.
      if (!window || window->destroying) continue;
      if (!className.empty() && detail::classKey(window->windowClass->info.className) != key) continue;
      if (!title.empty() && window->title != title) continue;
      return hwnd;
    }
  }
  // Then the user's other programs on this screen.
  return detail::findRemoteWindow(className, title);
}

// Looks only at direct children, not deeper ones, and returns the first with that id.
HWND getDlgItem(HWND parent, int id) {
  auto& system = WindowSystem::instance();
  std::lock_guard guard(system.lock);
  WindowRecord* window = system.find(parent);
  if (!window) return nullptr;
  for (HWND child : window->children) {
    WindowRecord* c = system.find(child);
    if (c && c->id == id) return child;
  }
  return nullptr;
}

// Gives 0 for an unknown window, which sendNotifyMessage takes as a reason to drop the message.
ThreadId getWindowThreadId(HWND hwnd) {
  auto& system = WindowSystem::instance();
  std::lock_guard guard(system.lock);
  WindowRecord* window = system.find(hwnd);
  return window ? window->owner : 0;
}

DWORD getWindowProcessId(HWND hwnd) {
  if (detail::isRemoteHandle(hwnd)) return detail::remoteProcessId(hwnd);
  return isWindow(hwnd) ? static_cast<DWORD>(::getpid()) : 0;
}

std::string getClassName(HWND hwnd) {
  if (detail::isRemoteHandle(hwnd)) return detail::remoteClassName(hwnd);
  auto& system = WindowSystem::instance();
  std::lock_guard guard(system.lock);
  WindowRecord* window = system.find(hwnd);
  // The name as it was registered, not the lower-case key used for comparing.
  return window ? window->windowClass->info.className : std::string();
}

// Goes through the window's procedure, so a window that handles WM_SETTEXT itself decides what is
// stored and whether the call succeeds.
BOOL setWindowText(HWND hwnd, const std::string& text) {
  if (!isWindow(hwnd)) return 0;
  return sendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())) ? 1 : 0;
}

std::string getWindowText(HWND hwnd) {
  if (detail::isRemoteHandle(hwnd)) return detail::remoteTitle(hwnd);
  if (!isWindow(hwnd)) return {};
  // The length comes from the window's procedure and may be anything, so it is held between 0 and
  // the limit before memory is allocated.
  const auto length = static_cast<size_t>(std::clamp<LRESULT>(sendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0), 0, kMaxTextLength));
  std::string text(length + 1, '\0');
  const LRESULT copied = sendMessage(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  // The text may change between the two messages, so the second answer is limited by the first: a
  // length of 5 gives a buffer of 6 and at most 5 characters kept. This also cuts off the
  // terminator.
  text.resize(static_cast<size_t>(std::clamp<LRESULT>(copied, 0, static_cast<LRESULT>(length))));
  return text;
}

// Reads the title from the record without a message, so it neither waits for the owner thread nor
// runs the window's procedure.
std::string detail::storedTitle(HWND hwnd) {
  auto& system = WindowSystem::instance();
  std::lock_guard guard(system.lock);
  WindowRecord* window = system.find(hwnd);
  return window ? window->title : std::string();
}

HICON getWindowIcon(HWND hwnd, WPARAM which) {
  auto& system = WindowSystem::instance();
  std::lock_guard guard(system.lock);
  WindowRecord* window = system.find(hwnd);
  if (!window) return nullptr;
  const WindowClass& info = window->windowClass->info;
  if (which == ICON_SMALL) {
    // The window's own small icon comes first, then the class's small one, then the large icons in
    // the same order. A window with only a class icon therefore still has something to show.
    for (HICON icon : {window->smallIcon, info.smallIcon, window->icon, info.icon})
      if (icon) return icon;
    return nullptr;
  }
  // A request for the large icon does not fall back to a small one.
  return window->icon ? window->icon : info.icon;
}

HCURSOR getClassCursor(HWND hwnd) {
  auto& system = WindowSystem::instance();
  std::lock_guard guard(system.lock);
  WindowRecord* window = system.find(hwnd);
  return window ? window->windowClass->info.cursor : nullptr;
}

HBRUSH getClassBackground(HWND hwnd) {
  auto& system = WindowSystem::instance();
  std::lock_guard guard(system.lock);
  WindowRecord* window = system.find(hwnd);
  return window ? window->windowClass->info.background : nullptr;
}

UINT getClassStyle(HWND hwnd) {
  auto& system = WindowSystem::instance();
  std::lock_guard guard(system.lock);
  WindowRecord* window = system.find(hwnd);
  return window ? window->windowClass->info.style : 0;
}

}  // namespace plat
