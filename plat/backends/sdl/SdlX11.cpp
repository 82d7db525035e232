/*
 * Answers questions about X11 that SDL leaves open: which X window belongs to an SDL window, which
 * one was destroyed, whether a window manager is present and whether another program has the
 * keyboard focus. The last two use a separate X connection, opened on first use and guarded by a
 * mutex held for the whole query. Built without X11, the same functions do nothing or answer 0 or
 * false.
 */
#include "sdl/SdlX11.h"

#include <unistd.h>

#include <mutex>

#include "plat/trace.h"

#if ZEV_HAVE_X11
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace plat::sdl {

#if ZEV_HAVE_X11
namespace {

// Called with the connection locked: no Xlib call may come from here (the
// error's text would need one).
int traceXError(Display*, XErrorEvent* error) {
  debugTracef("plat: X error %u (request %u.%u) on 0x%lx", error->error_code, error->request_code, error->minor_code,
              static_cast<unsigned long>(error->resourceid));
  // Xlib ignores the value; what counts is returning at all, since its default handler exits the
  // process.
  return 0;
}

// A connection of our own for the focus question, asked from any thread:
// SDL's belongs to its thread.
struct FocusConnection {
  // Guards all the fields below and must be held before openFocusConnection is called.
  std::mutex lock;
  Display* display = nullptr;
  // Set even when opening fails, so a missing X server is tried once and not on each query.
  bool tried = false;
  Atom pidAtom = None;
  Atom wmCheckAtom = None;
};

FocusConnection& focusConnection() {
  // Held by pointer so that no destructor runs at exit, when another thread could still be asking.
  static FocusConnection* connection = new FocusConnection();  // lives as long as the process
  return *connection;
}

// The child of the root that holds the window (the window itself for a
// top-level one); None when the window is gone.
Window topLevelOf(Display* display, Window window) {
  // Climbs one parent a turn. For a client inside a frame on the root, the first turn moves to the
  // frame and the second returns it. The limit of 64 bounds the walk while windows are being moved
  // about.
  for (int depth = 0; depth < 64 && window != None; ++depth) {
    Window root = None, parent = None, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return None;
    // Xlib allocates the child list even though only the parent is wanted.
    if (children) XFree(children);
    if (parent == root || parent == None) return window;
    window = parent;
  }
  return window;
}

// Returns 0 when the window carries no usable process id.
DWORD processOf(Display* display, Atom pidAtom, Window window) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  DWORD pid = 0;
  // Asks for one 32-bit item. Xlib hands format 32 data back as longs, even where a long has 64
  // bits, hence the cast to unsigned long.
  if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
          Success &&
      data && type == XA_CARDINAL && format == 32 && count == 1)
    pid = static_cast<DWORD>(*reinterpret_cast<unsigned long*>(data));
  if (data) XFree(data);
  return pid;
}

}  // namespace

// The handler is global to Xlib, so it covers SDL's connection as well as the one for focus.
void keepXErrorsFromEndingTheProgram() { XSetErrorHandler(traceXError); }

// SDL leaves these events off by default, and destroyedXWindow depends on them.
void watchXEvents() { SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE); }

uint64_t xWindowOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL reads the version to know the struct's layout, so it must be filled in before the call.
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  return info.info.x11.window;
}

uint64_t destroyedXWindow(const SDL_Event& event) {
  if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11) return 0;
  const XEvent& x = event.syswm.msg->msg.x11.event;
  return x.type == DestroyNotify ? x.xdestroywindow.window : 0;
}

// The focus connection, opened on first use; null without an X server.
Display* openFocusConnection(FocusConnection& c) {
  if (!c.tried) {
    c.tried = true;
    c.display = XOpenDisplay(nullptr);
    if (c.display) {
      c.pidAtom = XInternAtom(c.display, "_NET_WM_PID", False);
      c.wmCheckAtom = XInternAtom(c.display, "_NET_SUPPORTING_WM_CHECK", False);
    }
  }
  return c.display;
}

// Looks for the property on the root window by which a window manager announces itself, and checks
// its type and count, not the window it names.
bool windowManagerRuns() {
  FocusConnection& c = focusConnection();
  std::lock_guard guard(c.lock);
  if (!openFocusConnection(c)) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const bool named = XGetWindowProperty(c.display, DefaultRootWindow(c.display), c.wmCheckAtom, 0, 1, False, XA_WINDOW,
                                        &type, &format, &count, &after, &data) == Success &&
                     type == XA_WINDOW && count == 1;
  if (data) XFree(data);
  return named;
}

// On false the outputs are left untouched. On true the process may be 0: a focused window with no
// known process id counts as foreign.
bool foreignKeyboardFocus(DWORD* process, uint64_t* window) {
  FocusConnection& c = focusConnection();
  std::lock_guard guard(c.lock);
  if (!openFocusConnection(c)) return false;
  Window focus = None;
  int revert = 0;
  XGetInputFocus(c.display, &focus, &revert);
  // Neither value is a real window, so there is nothing to look up.
  if (focus == None || focus == PointerRoot) return false;
  const Window top = topLevelOf(c.display, focus);
  if (top == None) return false;
  DWORD pid = processOf(c.display, c.pidAtom, top);
  // A window manager's frame may lack the id that the client window inside it carries.
  if (!pid && top != focus) pid = processOf(c.display, c.pidAtom, focus);
  if (pid == static_cast<DWORD>(::getpid())) return false;
  *process = pid;
  *window = top;
  return true;
}

#else

void keepXErrorsFromEndingTheProgram() {}
void watchXEvents() {}
uint64_t xWindowOf(SDL_Window*) { return 0; }
uint64_t destroyedXWindow(const SDL_Event&) { return 0; }
bool windowManagerRuns() { return false; }
bool foreignKeyboardFocus(DWORD*, uint64_t*) { return false; }

#endif

}  // namespace plat::sdl
