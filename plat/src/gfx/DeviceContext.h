#pragma once
// A device context: its surface, the selected objects and the drawing state.

#include <memory>
#include <vector>

#include "gfx/DrawnRegion.h"
#include "gfx/GdiObjects.h"
#include "gfx/WindowSurfaces.h"

namespace plat::gfx {

struct DcState {
  HGDIOBJ bitmapHandle = nullptr;
  HGDIOBJ penHandle = nullptr;
  HGDIOBJ brushHandle = nullptr;
  HGDIOBJ fontHandle = nullptr;
  HGDIOBJ paletteHandle = nullptr;
  std::shared_ptr<BitmapObject> bitmap;
  std::shared_ptr<PenObject> pen;
  std::shared_ptr<BrushObject> brush;
  std::shared_ptr<GdiObject> font;
  std::shared_ptr<PaletteObject> palette;
  bool paletteBackground = false;
  COLORREF textColour = 0;
  COLORREF bkColour = rgb(255, 255, 255);
  int bkMode = OPAQUE;
  UINT textAlign = TA_LEFT | TA_TOP | TA_NOUPDATECP;
  POINT position;
  POINT origin;       // viewport origin (logical (0,0) in device pixels)
  bool clipSet = false;
  RECT clip;          // in surface pixels
};

enum class DcKind { Memory, Window, Screen };

class DeviceContext {
 public:
  DcKind kind = DcKind::Memory;
  HWND window = nullptr;
  bool wholeWindow = false;  // getWindowDC: the frame too
  HDC handle = nullptr;
  DcState state;
  std::vector<DcState> saved;

  // The surface drawn on, refreshed for window contexts; null when there is none.
  Surface* surface();
  // The rectangle of the surface that drawing may touch, in surface pixels.
  RECT clipRect();
  // The same for the surface just returned by surface(), without looking the
  // window's framebuffer up again.
  RECT clipRectOf(const Surface& s) const;
  // Surface pixel of a logical coordinate.
  int toSurfaceX(int x) const { return x + state.origin.x + base_.x; }
  int toSurfaceY(int y) const { return y + state.origin.y + base_.y; }
  POINT base() const { return base_; }
  // Call after drawing: the window context has something to show (all of
  // what it may draw on, or the given surface rectangle).
  void touched();
  void touched(const RECT& area);
  // The drawing so far goes to the screen (release, gdiFlush).
  void finishDrawing();
  // Nothing drawn since the last finishDrawing.
  bool drawnNothing() const { return !drew_; }
  // What the window surface last returned by surface() was made from.
  const WindowView& view() const { return viewTaken_; }
  // Resolves PALETTEINDEX and the palette-relative form to a plain colour.
  COLORREF resolve(COLORREF colour) const;

 private:
  Surface view_;
  WindowView viewTaken_;  // what view_ was made from, while it holds
  std::shared_ptr<void> viewMemory_;
  RECT visible_;
  POINT base_;
  bool drew_ = false;
  DrawnRegion drawn_;  // surface pixels, for window contexts
};

// finishDrawing for every window context the calling thread drew through.
void flushDrawnContexts();
// Registers a context and returns its handle.
HDC addContext(std::shared_ptr<DeviceContext> dc);
std::shared_ptr<DeviceContext> findContext(HDC dc);
bool removeContext(HDC dc);
// Installs the default objects of a new context.
void initialiseContext(DeviceContext& dc);

}  // namespace plat::gfx
