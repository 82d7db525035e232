// Stock objects, pens, brushes and deletion.
#include <array>

#include "gfx/StockObjects.h"
#include "gfx/SystemPalette.h"

namespace plat {
using namespace gfx;

namespace {

// Makes pens, brushes and the shared stock objects, gives new contexts their defaults and deletes
// handles. The stock set is built once, on first use, and registered in the same handle table as
// other objects. What sets its members apart is the stock flag, which deletion checks. Contexts
// keep both a handle and a shared reference for each default, so drawing needs no table look-up.
struct Stock {
  std::array<HGDIOBJ, 20> handles{};
  HBITMAP monochrome = nullptr;
};

// The flag is set before the object gets a handle, so no other thread can find it unmarked and
// delete it.
HGDIOBJ makeStock(std::shared_ptr<GdiObject> object) {
  object->stock = true;
  return addObject(std::move(object));
}

std::shared_ptr<BrushObject> brushOf(COLORREF c, bool hollow = false) {
  auto b = std::make_shared<BrushObject>();
  b->colour = c;
  b->hollow = hollow;
  return b;
}

std::shared_ptr<PenObject> penOf(int style, COLORREF c) {
  auto p = std::make_shared<PenObject>();
  p->style = style;
  p->colour = c;
  return p;
}

// Slots that are not filled here keep a null handle, which getStockObject then returns for an
// index in range but without an object.
Stock& stock() {
  static Stock* s = [] {
    auto* st = new Stock;
    st->handles[WHITE_BRUSH] = makeStock(brushOf(rgb(255, 255, 255)));
    st->handles[LTGRAY_BRUSH] = makeStock(brushOf(rgb(192, 192, 192)));
    st->handles[GRAY_BRUSH] = makeStock(brushOf(rgb(128, 128, 128)));
    st->handles[DKGRAY_BRUSH] = makeStock(brushOf(rgb(64, 64, 64)));
    st->handles[BLACK_BRUSH] = makeStock(brushOf(0));
    st->handles[NULL_BRUSH] = makeStock(brushOf(0, true));
    st->handles[WHITE_PEN] = makeStock(penOf(PS_SOLID, rgb(255, 255, 255)));
    st->handles[BLACK_PEN] = makeStock(penOf(PS_SOLID, 0));
    st->handles[NULL_PEN] = makeStock(penOf(PS_NULL, 0));
    // One font object serves both slots, so the two indexes give the same handle.
    HGDIOBJ font = makeStock(makeSystemFont());
    st->handles[SYSTEM_FONT] = font;
    st->handles[DEFAULT_GUI_FONT] = font;
    auto palette = std::make_shared<PaletteObject>();
    palette->entries.assign(staticColours(), staticColours() + 20);
    st->handles[DEFAULT_PALETTE] = makeStock(palette);
    // The one-pixel bitmap that each memory context starts with; it has no index of its own, so
    // getStockObject does not return it.
    auto mono = std::make_shared<BitmapObject>();
    mono->surface.allocate(1, 1, 1, false);
    mono->surface.monochromeDevice = true;
    mono->surface.colourCount = 2;
    mono->surface.colours[1] = RGBQUAD{255, 255, 255, 0};
    st->monochrome = static_cast<HBITMAP>(makeStock(mono));
    return st;
  }();
  return *s;
}

}  // namespace

HGDIOBJ getStockObject(int which) {
  if (which < 0 || which >= static_cast<int>(stock().handles.size())) return nullptr;
  return stock().handles[which];
}

namespace gfx {

// Expects dc.kind to be set already, since it decides whether a bitmap is selected. The lock is
// recursive, so the look-ups below can take it again.
void initialiseContext(DeviceContext& dc) {
  std::lock_guard lock(gdiLock());
  dc.state.penHandle = getStockObject(BLACK_PEN);
  dc.state.pen = findAs<PenObject>(dc.state.penHandle, ObjectKind::Pen);
  dc.state.brushHandle = getStockObject(WHITE_BRUSH);
  dc.state.brush = findAs<BrushObject>(dc.state.brushHandle, ObjectKind::Brush);
  dc.state.fontHandle = getStockObject(SYSTEM_FONT);
  dc.state.font = findObject(dc.state.fontHandle);
  dc.state.paletteHandle = getStockObject(DEFAULT_PALETTE);
  dc.state.palette = findAs<PaletteObject>(dc.state.paletteHandle, ObjectKind::Palette);
  if (dc.kind == DcKind::Memory) {
    dc.state.bitmapHandle = stock().monochrome;
    dc.state.bitmap = findAs<BitmapObject>(dc.state.bitmapHandle, ObjectKind::Bitmap);
  }
}

}  // namespace gfx

// Returns 0 only for an unknown handle. A stock object reports success but stays in the table,
// because other contexts share it. An object still selected somewhere loses its handle, while the
// context's reference keeps it alive for drawing.
BOOL deleteObject(HGDIOBJ object) {
  std::lock_guard lock(gdiLock());
  auto found = findObject(object);
  if (!found) return 0;
  if (found->stock) return 1;
  removeObject(object);
  return 1;
}

HBRUSH createSolidBrush(COLORREF colour) { return static_cast<HBRUSH>(addObject(brushOf(colour))); }

HPEN createPen(int style, int width, COLORREF colour) {
  // Styles other than solid and null are drawn solid.
  if (style != PS_SOLID && style != PS_NULL) style = PS_SOLID;
  auto p = penOf(style, colour);
  // Wide pens are bounded: a pen wider than any surface draws nothing more.
  p->width = width < 1 ? 1 : (width > 4096 ? 4096 : width);
  return static_cast<HPEN>(addObject(p));
}

}  // namespace plat
