// HTMLDisplay: painting through the offscreen bitmap, and the palette.
#include <algorithm>
#include <vector>

#include "html/FrameHookDisplay.h"
#include "html/GdiPaintContext.h"
#include "html/HTMLDisplay.h"
#include "plat/queue.h"
#include "plat/window.h"

namespace html {

// Draws the page into a memory bitmap and copies it to the window in one blit, so that no
// half-drawn page shows on screen. The way out of each branch leads through endPaint, the partner
// of beginPaint. GDI objects are released in reverse: what was selected into a device context
// comes out before it is deleted.
void HTMLDisplay::Paint() {
  plat::PAINTSTRUCT ps;
  plat::HDC dc = plat::beginPaint(hwnd_, &ps);
  // A frameset page draws no elements of its own; its frames are child windows, and only the parts
  // under hooked frames may need clearing.
  if (!dc || document_.frameset) {
    if (dc) ClearHookedFrames(dc, ps.paint);
    plat::endPaint(hwnd_, &ps);
    return;
  }
  const RECT& r = ps.paint;
  plat::HPALETTE palette = palette_.Handle();
  plat::HPALETTE oldPalette = palette ? plat::selectPalette(dc, palette, 0) : nullptr;
  if (palette) plat::realizePalette(dc);
  plat::HDC memory = plat::createCompatibleDC(dc);
  plat::HPALETTE oldMemoryPalette = palette ? plat::selectPalette(memory, palette, 0) : nullptr;
  if (palette) plat::realizePalette(memory);
  // The bitmap reaches from the client origin to the far corner of the paint rectangle, so client
  // coordinates work unchanged in it. For a rectangle from 100,50 to 300,200 it is 300 by 200, and
  // the blit copies 200 by 150 of that. It is made from the window's context because a fresh
  // memory context is monochrome.
  plat::HBITMAP bitmap = r.right > 0 && r.bottom > 0 ? plat::createCompatibleBitmap(dc, r.right, r.bottom) : nullptr;
  if (memory && bitmap) {
    plat::HBITMAP oldBitmap = plat::selectObject(memory, bitmap);
    GdiPaintContext context(memory);
    BaseImage* background = document_.backgroundImage;
    if (background && background->IsReady()) {
      const int w = background->GetWidth(), h = background->GetHeight();
      if (w > 0 && h > 0) {
        RECT limit = r;
        if (limit.left == limit.right) plat::getClientRect(hwnd_, &limit);
        // Tiles start at a multiple of the image size, at or before the paint rectangle, so the
        // pattern does not shift with the area being repainted. With w 64 and r.left 150, x0 is
        // 128; scrolled by 100 it becomes 128 - 36 = 92, which is page position 192, again a
        // multiple of 64.
        int x0 = (r.left / w) * w, y0 = (r.top / h) * h;
        if (!document_.fixedBackground) {
          x0 -= scrollX_ % w;
          y0 -= scrollY_ % h;
        }
        for (int y = y0; y <= limit.bottom; y += h)
          for (int x = x0; x <= limit.right; x += w) background->Draw(context, x, y);
      }
    } else {
      plat::HBRUSH brush = plat::createSolidBrush(document_.background);
      plat::fillRect(memory, &r, brush);
      plat::deleteObject(brush);
    }
    for (const auto& element : screen_.Elements()) element->Draw(context, scrollX_, scrollY_);
    plat::bitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, memory, r.left, r.top, plat::SRCCOPY);
    // GDI does not delete a bitmap that is still selected, so the old one goes back first.
    plat::selectObject(memory, oldBitmap);
  }
  if (bitmap) plat::deleteObject(bitmap);
  if (oldMemoryPalette) plat::selectPalette(memory, oldMemoryPalette, 0);
  if (memory) plat::deleteDC(memory);
  if (oldPalette) plat::selectPalette(dc, oldPalette, 0);
  plat::endPaint(hwnd_, &ps);
}

// Returns how many palette entries changed, 0 when there is no palette or window.
plat::LRESULT HTMLDisplay::Realize() {
  plat::HPALETTE palette = palette_.Handle();
  if (!palette || !hwnd_) return 0;
  plat::HDC dc = plat::getDC(hwnd_);
  plat::HPALETTE old = plat::selectPalette(dc, palette, 0);
  plat::UINT changed = plat::realizePalette(dc);
  // The old palette goes back as a background palette.
  plat::selectPalette(dc, old, 1);
  plat::realizePalette(dc);
  plat::releaseDC(hwnd_, dc);
  if (changed) plat::invalidateRect(hwnd_, nullptr, 1);
  return static_cast<plat::LRESULT>(changed);
}

void HTMLDisplay::ClearHookedFrames(plat::HDC dc, const RECT& paint) {
  // The other frames are windows that cover their part, and so is a hooked
  // frame once its hook has put a window there; a part that no window covers
  // yet is cleared, or what was there before (the scroll bar of the page
  // before) would stay on the screen.
  std::vector<RECT> covered;
  plat::enumChildWindows(hwnd_, [&](plat::HWND child) {
    // The enumeration also reaches windows inside the frames; only visible direct children count
    // as cover.
    if (plat::getParent(child) != hwnd_ || !plat::isWindowVisible(child)) return true;
    RECT r;
    plat::getWindowRect(child, &r);
    POINT corner{r.left, r.top};
    plat::screenToClient(hwnd_, &corner);
    covered.push_back(RECT{corner.x, corner.y, corner.x + r.right - r.left, corner.y + r.bottom - r.top});
    return true;
  });
  plat::HBRUSH brush = nullptr;
  ForEachChildDisplay(document_.rootFrameSet.get(), [&](Display* d) {
    auto* hooked = dynamic_cast<FrameHookDisplay*>(d);
    if (!hooked) return;
    const RECT& f = hooked->GetRect();
    // The right and bottom of a frame's rectangle are inclusive, those of a RECT exclusive: 0 to
    // 99 becomes 0 to 100. One window must contain the whole frame to count as covering it.
    const RECT frame{f.left, f.top, f.right + 1, f.bottom + 1};
    for (const RECT& c : covered)
      if (c.left <= frame.left && c.top <= frame.top && c.right >= frame.right && c.bottom >= frame.bottom) return;
    RECT r{std::max(frame.left, paint.left), std::max(frame.top, paint.top), std::min(frame.right, paint.right),
           std::min(frame.bottom, paint.bottom)};
    if (r.left >= r.right || r.top >= r.bottom) return;
    // Made for the first frame that needs it and shared by the rest.
    if (!brush) brush = plat::createSolidBrush(document_.background);
    plat::fillRect(dc, &r, brush);
  });
  if (brush) plat::deleteObject(brush);
}

// Walks the tree depth first, in the order of the children; a null set ends the recursion, so a
// page without frames visits nothing.
void HTMLDisplay::ForEachChildDisplay(FrameSet* set, const std::function<void(Display*)>& visit) {
  if (!set) return;
  for (FrameChild& child : set->children) {
    if (child.display) visit(child.display.get());
    ForEachChildDisplay(child.frameSet.get(), visit);
  }
}

// The child displays hear of the change before this window does, and `window` is passed on
// unchanged.
void HTMLDisplay::PaletteChanged(uintptr_t window) {
  ForEachChildDisplay(document_.rootFrameSet.get(), [&](Display* d) { d->PaletteChanged(window); });
  if (hwnd_) plat::sendMessage(hwnd_, plat::WM_PALETTECHANGED, window, 0);
}

void HTMLDisplay::QueryNewPalette() {
  ForEachChildDisplay(document_.rootFrameSet.get(), [](Display* d) { d->QueryNewPalette(); });
  if (hwnd_) plat::sendMessage(hwnd_, plat::WM_QUERYNEWPALETTE, 0, 0);
}

}  // namespace html
