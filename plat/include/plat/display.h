#pragma once
// The display: the virtual screen's mode, each top-level window's framebuffer,
// the presentation backend, PNG read/write and golden comparison for tests,
// and the show-cursor counter.
//
// Framebuffers: every top-level window owns one of its window size (frame
// included), 32 bits per pixel, stored as uint32_t 0x00RRGGBB (bytes B, G, R, X
// in memory), top row first, rows of `stride` bytes. A child has no pixels of
// its own: its view is the top-level framebuffer with `origin` at the child's
// client (0, 0) and `clip` limited to the child's client area as clipped by its
// ancestors, so a child's drawing lands at its place. A child of a CS_PARENTDC
// class is clipped by its parent only, as it draws with its parent's clipping.
// Resizing a top-level window makes a new buffer (the overlap is kept); a view
// holds its buffer alive until released.
//
// Presentation: each framebuffer has a live picture, which drawing changes, and
// a presented one, which is what the screen shows. When drawing into part of a
// window is finished (a device context released, gdiFlush, endPaint, or
// markWindowDirty), that part is copied from the live picture to the presented
// one, so a frame half drawn on one thread is never shown. The window is then
// due for presentation: a backend with a thread of its own (the SDL2 one) is
// woken at once and shows it, whichever thread drew; otherwise the owner
// thread's pump presents it once per pass.
//
// Backends: ZEV_DISPLAY names one ("headless", the default, presents nothing;
// others register themselves with registerDisplayBackend). An unknown name, or a
// backend that cannot start (no X display), falls back to headless with a trace line.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plat/types.h"
#include "plat/window.h"

namespace plat {

struct DisplayMode {
  int width = 1024;
  int height = 768;
  int bitsPerPixel = 32;
};
bool operator==(const DisplayMode& a, const DisplayMode& b);

// The current mode of the screen: the desktop's own mode as the display
// backend reports it (headless: the virtual display's), or the mode the
// session changed to.
DisplayMode getDisplayMode();
// Changes the mode for this session only (never persisted); false when refused
// (size outside 320..8192, depth not 8, 16, 24 or 32, refused by the backend,
// or refusal set by a test). The SDL2 backend switches the screen's real mode
// when it offers that size, and otherwise shows the windows full screen at the
// requested size, scaled to fit with black bars (letterboxed), pointer
// positions mapped back; either way the windows keep their rectangles in the
// new screen's coordinates.
[[nodiscard]] bool changeDisplayMode(const DisplayMode& mode);
// Back to the desktop's own mode; no effect when unchanged. Also done on every
// exit the process controls (return from main, exit, the signals of
// close_signals.h, std::terminate).
void restoreDisplayMode();
// Test side: the desktop's own mode (also the current one); clears the record.
void setVirtualDisplay(const DisplayMode& desktop);
// Test side: every mode the session switched to (restores included), in order.
std::vector<DisplayMode> displayModeHistory();
// Test side: make changeDisplayMode refuse.
void setDisplayModeChangesRefused(bool refused);

// A view of pixels a window may draw into (see the top of this file).
struct FramebufferView {
  uint32_t* pixels = nullptr;  // pixel (0, 0) of the top-level framebuffer
  int width = 0;               // of the top-level framebuffer
  int height = 0;
  int stride = 0;  // bytes per row
  POINT origin;    // the window's client (0, 0) in top-level coordinates
  RECT clip;       // the window's drawable area in top-level coordinates (may be empty)
  HWND topLevel = nullptr;
  std::shared_ptr<void> keepAlive;  // owns the pixel memory while the view lives
};

// A view for the window's client area; false for a stale window.
// Thread-safe; the pixels are not locked: drawing threads write them, tests
// read when they are idle.
bool getWindowFramebuffer(HWND hwnd, FramebufferView* view);
// The same for the whole window, frame included (origin at the frame's corner).
bool getWholeWindowFramebuffer(HWND hwnd, FramebufferView* view);
// Drawing into the window's client area is finished: that part goes to the
// presented picture and the window is due for presentation.
void markWindowDirty(HWND hwnd);
// The same for a region of a top-level window's framebuffer (its coordinates).
void presentRegion(HWND topLevel, const RECT& region);
// Presents what is due now: the calling thread's windows, or, with a backend
// that presents on its own thread, by waking it (the pump does this anyway).
void presentDirtyWindows();
// What the screen shows of a top-level window: its presented picture (frame
// included). False for a stale window or a child.
bool readPresentedPixels(HWND topLevel, std::vector<uint32_t>* pixels, int* width, int* height);

// The window's client pixels (clipped views read as their visible part;
// pixels outside the clip read as 0). False for a stale window.
bool readWindowPixels(HWND hwnd, std::vector<uint32_t>* pixels, int* width, int* height);

// PNG files of 0x00RRGGBB pixels (written as 8-bit RGB).
bool savePng(const std::string& path, const uint32_t* pixels, int width, int height, int strideBytes);
bool loadPng(const std::string& path, std::vector<uint32_t>* pixels, int* width, int* height);
bool saveWindowPng(HWND hwnd, const std::string& path);

struct GoldenComparison {
  bool matches = false;
  std::string detail;  // what differed, for the failure message
};
// Compares the window's pixels with a golden PNG. On a mismatch writes
// NAME-FAILED.png beside the golden NAME.png. With ZEV_UPDATE_GOLDEN=1 in the
// environment the golden is (re)written instead and the result matches.
GoldenComparison compareWindowWithGolden(HWND hwnd, const std::string& goldenPath);

// The show-cursor counter (starts at 0, the pointer shown while >= 0);
// returns the new count. The display backend hides the real pointer while it
// is negative.
int showCursor(bool show);
// The counter's value now.
int cursorShowCount();

// Window device contexts come from the graphics seam, which installs these
// hooks; beginPaint and defWindowProc use them. Any member may be null.
struct WindowDcHooks {
  HDC (*getDc)(HWND hwnd) = nullptr;
  void (*releaseDc)(HWND hwnd, HDC hdc) = nullptr;
  void (*fillBackground)(HWND hwnd, HDC hdc, HBRUSH brush, const RECT& rect) = nullptr;
};
void setWindowDcHooks(const WindowDcHooks& hooks);
WindowDcHooks windowDcHooks();

// A presentation backend. Without a thread of its own, calls come on the
// thread that owns the window; a backend with one takes calls from any thread
// and must not block on the window system's threads.
class DisplayBackend {
 public:
  virtual ~DisplayBackend() = default;
  virtual const char* name() const = 0;
  // False when the backend could not start (no screen); then headless is used.
  virtual bool started() const { return true; }
  // Shows the top-level window's framebuffer (backends without their own thread).
  virtual void present(HWND topLevel, const FramebufferView& view) {}
  // True when the backend presents on a thread of its own (takeDirtyWindows,
  // withPresentedFrame); then present is never called.
  virtual bool presentsOnItsOwnThread() const { return false; }
  // Part of a window (null: some window) was drawn and is due.
  virtual void windowDrawn(HWND topLevel) {}
  // A top-level window was created, moved, sized, shown, hidden, retitled or
  // destroyed (then the handle is already stale: isWindow is false).
  virtual void topLevelChanged(HWND topLevel) {}
  // A top-level window became the active one (null: none of ours is): the
  // backend raises it and gives it the keyboard.
  virtual void activated(HWND topLevel) {}
  // The desktop's own mode and work area; false when the backend has no real screen.
  virtual bool desktopMode(DisplayMode* mode) { return false; }
  virtual bool workArea(RECT* area) { return false; }
  // The screen mode is about to change; false refuses.
  virtual bool applyDisplayMode(const DisplayMode& mode) { return true; }
  // The cursor shape or the show-cursor counter changed.
  virtual void cursorChanged() {}
  // When the keyboard is in another program's window: true, with that
  // window's id on the screen and its process (0 when unknown).
  virtual bool foreignForeground(DWORD* process, uint64_t* window) { return false; }
  // The process ends: put the screen back as it was, within timeoutMs.
  virtual void shutdown(DWORD timeoutMs) {}
  // Turns outside events into input (see input.h); called by each pump pass
  // (backends with a thread of their own do that there).
  virtual void pumpEvents() {}
};
// For backends that present on their own thread: the top-level windows due
// for presentation (their due mark is cleared).
std::vector<HWND> takeDirtyWindows();
// Calls use with the presented picture of a top-level window (pixels, width,
// height; rows of width pixels), under the picture's lock. False for a stale window.
bool withPresentedFrame(HWND topLevel, const std::function<void(const uint32_t*, int, int)>& use);
using DisplayBackendFactory = std::function<std::unique_ptr<DisplayBackend>()>;
// Makes a backend known under a name (static registration from its own file).
void registerDisplayBackend(const std::string& name, DisplayBackendFactory factory);
// The backend in use, chosen on first use from ZEV_DISPLAY.
DisplayBackend& activeDisplayBackend();
// Replaces the backend in use (tests, or a host that picks one itself). The
// previous one is kept alive, as other threads may still be inside it.
void useDisplayBackend(std::unique_ptr<DisplayBackend> backend);

}  // namespace plat
