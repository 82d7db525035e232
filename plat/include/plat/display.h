#pragma once
// The display: the virtual screen's mode, each top-level window's framebuffer,
// the presentation backend, PNG read/write and golden comparison for tests,
// and the show-cursor counter.
//
// Framebuffers: every top-level window owns one of its client size, 32 bits per
// pixel, stored as uint32_t 0x00RRGGBB (bytes B, G, R, X in memory), top row
// first, rows of `stride` bytes. A child has no pixels of its own: its view is
// the top-level framebuffer with `origin` at the child's client (0, 0) and
// `clip` limited to the child's client area as clipped by its ancestors, so a
// child's drawing lands at its place. A child of a CS_PARENTDC class is clipped
// by its parent only, as it draws with its parent's clipping. Resizing a top-level window makes a new
// buffer (the overlap is kept); a view holds its buffer alive until released.
//
// Drawing is done by the graphics seam through a view; it calls
// markWindowDirty afterwards, and the owner thread's pump presents each dirty
// top-level window once per pass through the active backend.
//
// Backends: ZEV_DISPLAY names one ("headless", the default, presents nothing;
// others register themselves with registerDisplayBackend). An unknown name
// falls back to headless with a trace line.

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

// The current mode of the screen.
DisplayMode getDisplayMode();
// Changes the mode for this session only (never persisted); false when refused
// (size outside 320..8192, depth not 8, 16, 24 or 32, or refusal set by a test).
bool changeDisplayMode(const DisplayMode& mode);
// Back to the desktop's own mode; no effect when unchanged.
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

// A view for the window; false for a stale window. Thread-safe; the pixels are
// not locked: the owner thread draws, tests read when it is idle.
bool getWindowFramebuffer(HWND hwnd, FramebufferView* view);
// Drawing landed in the window; its top-level window is presented at the
// owner thread's next pump pass.
void markWindowDirty(HWND hwnd);
// Presents the calling thread's dirty top-level windows now (the pump does it).
void presentDirtyWindows();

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

// The show-cursor counter (starts at 0, shown while >= 0); returns the new count.
int showCursor(bool show);

// Window device contexts come from the graphics seam, which installs these
// hooks; beginPaint and defWindowProc use them. Any member may be null.
struct WindowDcHooks {
  HDC (*getDc)(HWND hwnd) = nullptr;
  void (*releaseDc)(HWND hwnd, HDC hdc) = nullptr;
  void (*fillBackground)(HWND hwnd, HDC hdc, HBRUSH brush, const RECT& rect) = nullptr;
};
void setWindowDcHooks(const WindowDcHooks& hooks);
WindowDcHooks windowDcHooks();

// A presentation backend. Calls come on the thread that owns the window.
class DisplayBackend {
 public:
  virtual ~DisplayBackend() = default;
  virtual const char* name() const = 0;
  // Shows the top-level window's framebuffer.
  virtual void present(HWND topLevel, const FramebufferView& view) {}
  // A top-level window was created, moved, sized, shown, hidden or destroyed
  // (then the handle is already stale: isWindow is false).
  virtual void topLevelChanged(HWND topLevel) {}
  // The screen mode is about to change; false refuses.
  virtual bool applyDisplayMode(const DisplayMode& mode) { return true; }
  // Turns outside events into input (see input.h); called by each pump pass.
  virtual void pumpEvents() {}
};
using DisplayBackendFactory = std::function<std::unique_ptr<DisplayBackend>()>;
// Makes a backend known under a name (static registration from its own file).
void registerDisplayBackend(const std::string& name, DisplayBackendFactory factory);
// The backend in use, chosen on first use from ZEV_DISPLAY.
DisplayBackend& activeDisplayBackend();
// Replaces the backend in use (tests, or a host that picks one itself). The
// previous one is kept alive, as other threads may still be inside it.
void useDisplayBackend(std::unique_ptr<DisplayBackend> backend);

}  // namespace plat
