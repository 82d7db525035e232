#pragma once
// Windows: classes, windows with parent and children, procedures and
// subclassing, user data, geometry, visibility, painting, focus and capture.
//
// Handles are never reused: a destroyed window's handle stays stale for the
// life of the process (isWindow false) and every call refuses it.
// A window belongs to the thread that created it; its procedure runs on that
// thread only. Windows still alive when their thread ends are removed without
// messages (destroy them before the thread returns to get WM_DESTROY). Calls from other threads that must tell the window something
// (move, size, show, destroy) send the message to the owner and wait for it.
//
// Geometry: a window's rectangle is its whole frame; the client area lies
// inside the frame parts its styles ask for (see metrics.h): a border
// (WS_BORDER), a dialog or sizing frame (WS_DLGFRAME, WS_THICKFRAME), a
// caption (WS_CAPTION), a sunken client edge (WS_EX_CLIENTEDGE) and the scroll
// bars (WS_VSCROLL, WS_HSCROLL, see scroll.h). A window without these styles
// has no frame: its client area is its whole rectangle. (An overlapped window
// without WS_CAPTION gets no caption of its own: windows ask for what they
// show.) A top-level window's rectangle is in screen coordinates; a child's is
// in its parent's client coordinates. plat draws the frame itself; clicks on
// it move, size, close or minimise the window and drive its scroll bars.
//
// Invalid region: kept as the bounding box of everything invalidated since the
// last validation (a conservative superset of the exact region).

#include <functional>
#include <string>

#include "plat/messages.h"
#include "plat/types.h"

namespace plat {

// Opaque handles of the graphics seam, declared here so classes and painting
// can carry them. The graphics seam defines what is behind them.
struct DeviceContextTag;
using HDC = DeviceContextTag*;
struct BrushTag;
using HBRUSH = BrushTag*;
struct CursorTag;
using HCURSOR = CursorTag*;
struct IconTag;
using HICON = IconTag*;
struct MenuTag;
using HMENU = MenuTag*;
using ATOM = WORD;
using LONG_PTR = intptr_t;

// Class styles.
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_OWNDC = 0x0020;
constexpr UINT CS_PARENTDC = 0x0080;

// Window styles.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_CAPTION = 0x00C00000;  // WS_BORDER | WS_DLGFRAME
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;
constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD WS_EX_NOACTIVATE = 0x08000000;

constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

// Window fields for get/setWindowLongPtr. Non-negative indices address the
// class's extra window bytes: each 4 bytes make one pointer-wide slot, index
// being the byte offset (a multiple of 4), so a pointer fits where 4 bytes were
// reserved.
constexpr int GWLP_WNDPROC = -4;
constexpr int GWLP_HINSTANCE = -6;
constexpr int GWLP_HWNDPARENT = -8;
constexpr int GWLP_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWLP_USERDATA = -21;
constexpr int GWL_WNDPROC = GWLP_WNDPROC;
constexpr int GWL_USERDATA = GWLP_USERDATA;

// showWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;

// setWindowPos flags and insert-after values.
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;  // the styles changed: the frame is drawn again
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
inline HWND hwndTop() { return nullptr; }
inline HWND hwndBottom() { return reinterpret_cast<HWND>(static_cast<intptr_t>(1)); }
inline HWND hwndTopmost() { return reinterpret_cast<HWND>(static_cast<intptr_t>(-1)); }
inline HWND hwndNoTopmost() { return reinterpret_cast<HWND>(static_cast<intptr_t>(-2)); }

struct WindowClass {
  UINT style = 0;
  WNDPROC windowProc = nullptr;
  int classExtraBytes = 0;
  int windowExtraBytes = 0;  // bounded to 256
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;       // shown by the screen for the window (window lists, the desktop)
  HICON smallIcon = nullptr;  // shown in the caption; the icon, scaled, when null
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  std::string menuName;
  std::string className;  // compared without regard to case
};

// What WM_NCCREATE and WM_CREATE carry in lParam (a pointer to this record).
struct CREATESTRUCT {
  void* createParams = nullptr;
  HINSTANCE instance = nullptr;
  HMENU menu = nullptr;
  HWND parent = nullptr;
  int cy = 0;
  int cx = 0;
  int y = 0;
  int x = 0;
  LONG style = 0;
  const char* name = nullptr;
  const char* className = nullptr;
  DWORD exStyle = 0;
};

struct PAINTSTRUCT {
  HDC hdc = nullptr;
  BOOL erase = 0;
  RECT paint;  // the clip box: the invalid area, in client coordinates
};

// Registers a class for the process. 0 when the name is taken or the record is
// unusable (no procedure, empty name); a name taken with another procedure is
// also traced. The class lives until unregistered or until the module that
// holds its procedure is unloaded.
ATOM registerClass(const WindowClass& windowClass);
// Removes a class; false when unknown or a window of it still exists.
BOOL unregisterClass(const std::string& className, HINSTANCE instance);
// Copies a registered class record; false when unknown.
BOOL getClassInfo(const std::string& className, WindowClass* out);

// Creates a window owned by the calling thread. Sends WM_NCCREATE (0: fail),
// then WM_CREATE (-1: fail, the window is destroyed), both with a CREATESTRUCT,
// then WM_SIZE and WM_MOVE, all before returning; a visible top-level window
// is then activated (unless WS_EX_NOACTIVATE). A child (WS_CHILD) needs a
// live parent, which may belong to another thread; menu then carries its id.
// Null on failure.
[[nodiscard]] HWND createWindow(DWORD exStyle, const std::string& className, const std::string& title, DWORD style, int x, int y,
                  int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* createParams);

// Destroys the window and its descendants: every child is destroyed first,
// then the window gets WM_DESTROY and WM_NCDESTROY. From the owner thread the
// messages are sent directly (re-entrant: a procedure may destroy its own
// window, even twice); from another thread the whole destruction is run by
// the owner, and the call waits for it. The handle is stale once WM_NCDESTROY was sent. Focus, activation
// and capture held by a destroyed window are dropped.
BOOL destroyWindow(HWND hwnd);

// True while the handle names a live window.
BOOL isWindow(HWND hwnd);

// The default handling: WM_CLOSE destroys, WM_PAINT validates (begin/end
// paint), WM_NCCREATE answers 1, WM_ERASEBKGND fills with the class brush through
// the graphics seam's hook, WM_SETTEXT/WM_GETTEXT/WM_GETTEXTLENGTH keep the title
// (and redraw the caption), WM_SETICON/WM_GETICON keep the window's icons,
// WM_ACTIVATE gives an activated window the focus
// unless it or a child has it, WM_MOUSEWHEEL goes on to the parent,
// WM_SYSCOMMAND closes, minimises and restores.
LRESULT defWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Calls a procedure taken from getWindowLongPtr/setWindowProc (subclassing).
LRESULT callWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Replaces the window's procedure and returns the previous one (null for a stale window).
WNDPROC setWindowProc(HWND hwnd, WNDPROC proc);
WNDPROC getWindowProc(HWND hwnd);

// Window fields (see the GWLP_* indices); 0 for a stale window or a bad index.
// Setting returns the previous value. GWL_STYLE changes WS_VISIBLE as stored,
// without messages; use showWindow for that.
LONG_PTR getWindowLongPtr(HWND hwnd, int index);
LONG_PTR setWindowLongPtr(HWND hwnd, int index, LONG_PTR value);

// Relations. getParent: the parent of a child, null for a top-level window.
HWND getParent(HWND hwnd);
// Moves a window under another parent (null: it becomes a top-level window),
// keeping its rectangle's numbers (now in the new parent's client
// coordinates). Returns the previous parent (null when it was top-level, and
// on failure: a stale window or parent, or a parent inside the window itself).
// The window stays with its owner thread; parents may belong to other threads.
HWND setParent(HWND hwnd, HWND newParent);
// Visits every descendant depth first, parents before their children, in
// creation order; stops when the visitor returns false. Windows made or
// destroyed meanwhile are handled safely (the list is taken first).
void enumChildWindows(HWND parent, const std::function<bool(HWND)>& visitor);
// Visits the top-level windows of the process.
void enumWindows(const std::function<bool(HWND)>& visitor);
// A top-level window by class and title (empty: any); null when none. The
// process's own windows come first; then those of the user's other programs
// on this screen (a private socket per program, the user's alone; headless
// programs only when ZEV_HEADLESS_SCREEN gives them a common name): a handle to such a window
// answers isWindow, getClassName, getWindowText, getWindowProcessId,
// showWindow, setForegroundWindow, postMessage and sendMessage(Timeout) for
// messages whose parameters are plain numbers.
HWND findWindow(const std::string& className, const std::string& title);
// The child with the given id (GWLP_ID), or null.
HWND getDlgItem(HWND parent, int id);
// The owner thread of the window; 0 for a stale window.
ThreadId getWindowThreadId(HWND hwnd);
// The process of the window's owner; 0 for a stale window.
DWORD getWindowProcessId(HWND hwnd);
// The class name of the window; empty for a stale window.
std::string getClassName(HWND hwnd);

// Title: sent as WM_SETTEXT/WM_GETTEXT (so subclasses see it).
BOOL setWindowText(HWND hwnd, const std::string& text);
std::string getWindowText(HWND hwnd);

// Geometry.
BOOL getClientRect(HWND hwnd, RECT* rect);  // (0, 0, width, height)
BOOL getWindowRect(HWND hwnd, RECT* rect);  // in screen coordinates
BOOL clientToScreen(HWND hwnd, POINT* point);
BOOL screenToClient(HWND hwnd, POINT* point);
// Moves and sizes (child: parent client coordinates; sizes clamped to
// 0..16384). WM_MOVE/WM_SIZE (signed 16-bit words) reach the owner when
// position/size changed, sent, so a call from another thread waits for the
// owner. Moving or growing invalidates the window (and, for a child, the place
// it left in its parent); shrinking only for a CS_HREDRAW/CS_VREDRAW class;
// repaint false (SWP_NOREDRAW) leaves the regions as they are.
BOOL moveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL setWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags);

// Visibility: returns whether the window was visible before. Showing
// invalidates the window (an exposure); hiding releases a capture held by the
// window or a descendant. WM_SHOWWINDOW goes to the owner.
BOOL showWindow(HWND hwnd, int command);
// The window and all its ancestors are visible.
BOOL isWindowVisible(HWND hwnd);
BOOL isIconic(HWND hwnd);
// Enables input to the window (disabled windows get no injected input). Returns the previous disabled state.
BOOL enableWindow(HWND hwnd, BOOL enable);
BOOL isWindowEnabled(HWND hwnd);

// Painting. rect null means the whole client area.
BOOL invalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL validateRect(HWND hwnd, const RECT* rect);
// The bounding box of the invalid region; false (and an empty rect) when valid.
BOOL getUpdateRect(HWND hwnd, RECT* rect, BOOL erase);
// Fills ps (clip box = the invalid box, hdc from the graphics seam's hook or
// null), sends WM_ERASEBKGND when asked for, and validates the window.
HDC beginPaint(HWND hwnd, PAINTSTRUCT* ps);
BOOL endPaint(HWND hwnd, const PAINTSTRUCT* ps);
// Sends WM_PAINT at once when the window has an invalid region.
BOOL updateWindow(HWND hwnd);

// Focus (keyboard input target), process-wide. setFocus returns the previous
// focus and sends WM_KILLFOCUS / WM_SETFOCUS. Focus and activation messages to
// windows of other threads are handled by their owners without the caller
// waiting for them; those of the caller's own windows are sent directly.
HWND setFocus(HWND hwnd);
HWND getFocus();
// Activation of top-level windows: WM_ACTIVATE (WA_INACTIVE to the old one,
// WA_ACTIVE to the new one; high word of wParam 1 when that window is
// minimised; lParam the other window). Returns the previous active window.
HWND setActiveWindow(HWND hwnd);
HWND getActiveWindow();
// The foreground window is the active window of this window system; when
// none of its windows is active and the keyboard is in another program's
// window on the screen, getForegroundWindow gives a handle of that window
// (getWindowProcessId tells its program; 0 when the window names none).
BOOL setForegroundWindow(HWND hwnd);
HWND getForegroundWindow();
// Mouse capture: every mouse message goes to the capturing window. Released
// (WM_CAPTURECHANGED) by releaseCapture, or when the window is hidden or destroyed.
HWND setCapture(HWND hwnd);
BOOL releaseCapture();
HWND getCapture();
// The deepest visible, enabled window at a screen point (topmost first); null when none.
HWND windowFromPoint(POINT screenPoint);

// The icon a window shows: big (ICON_BIG) or small (ICON_SMALL, in the
// caption); the one WM_SETICON gave, else the class's; null when none.
constexpr WPARAM ICON_SMALL = 0;
constexpr WPARAM ICON_BIG = 1;
HICON getWindowIcon(HWND hwnd, WPARAM which);

// The cursor and background brush of the window's class.
HCURSOR getClassCursor(HWND hwnd);
HBRUSH getClassBackground(HWND hwnd);
UINT getClassStyle(HWND hwnd);

}  // namespace plat
