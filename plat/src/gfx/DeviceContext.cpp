// Device contexts: surface lookup, clipping, colour resolution, handle table.
#include "gfx/DeviceContext.h"

#include <algorithm>
#include <unordered_map>

#include "common/rect_ops.h"
#include "gfx/SystemPalette.h"

namespace plat::gfx {

Surface* DeviceContext::surface() {
  switch (kind) {
    case DcKind::Memory: return state.bitmap ? &state.bitmap->surface : nullptr;
    case DcKind::Screen: return nullptr;
    case DcKind::Window: {
      // A frame's copies come one after another with nothing moving the
      // windows between them: the view of the first serves them all.
      if (viewStillHolds(viewTaken_)) {
        view_.quantizeToSystem = screenIsPaletted();
        view_.tableChanged();
        return &view_;
      }
      WindowView v;
      if (!viewOfWindow(window, v, wholeWindow) || !v.bits) {
        viewTaken_ = WindowView{};
        return nullptr;
      }
      view_.width = v.width;
      view_.height = v.height;
      view_.bpp = 32;
      view_.stride = v.stride;
      view_.bottomUp = false;
      view_.bits = v.bits;
      view_.setDefaultMasks();
      view_.quantizeToSystem = screenIsPaletted();
      view_.tableChanged();
      viewMemory_ = v.keepAlive;
      visible_ = v.visible;
      base_ = v.clientOrigin;
      viewTaken_ = std::move(v);
      return &view_;
    }
  }
  return nullptr;
}

RECT DeviceContext::clipRect() {
  Surface* s = surface();
  return s ? clipRectOf(*s) : RECT{0, 0, 0, 0};
}

RECT DeviceContext::clipRectOf(const Surface& s) const {
  RECT r{0, 0, s.width, s.height};
  if (kind == DcKind::Window) r = intersectRects(r, visible_);
  if (state.clipSet) r = intersectRects(r, state.clip);
  return r;
}

namespace {

// The window contexts each thread drew through since its last flush.
thread_local std::vector<HDC> drawnContexts;

}  // namespace

void DeviceContext::touched() { touched(visible_); }

void DeviceContext::touched(const RECT& area) {
  if (kind != DcKind::Window) return;
  drawn_.add(intersectRects(area, visible_));
  if (drew_) return;
  drew_ = true;
  drawnContexts.push_back(handle);
}

void DeviceContext::finishDrawing() {
  if (!drew_) return;
  drew_ = false;
  std::erase(drawnContexts, handle);
  // Only what was drawn goes to the screen: a frame of small copies would
  // otherwise present the whole window each time.
  presentDrawn(window, drawn_.begin(), static_cast<size_t>(drawn_.end() - drawn_.begin()));
  drawn_.clear();
}

void flushDrawnContexts() {
  const std::vector<HDC> drawn = drawnContexts;
  for (HDC dc : drawn)
    if (auto c = findContext(dc)) c->finishDrawing();
  drawnContexts.clear();
}

COLORREF DeviceContext::resolve(COLORREF colour) const {
  if ((colour >> 24) == 0x01) {
    WORD index = static_cast<WORD>(colour & 0xFFFF);
    if (state.palette && index < state.palette->entries.size()) {
      const PALETTEENTRY& e = state.palette->entries[index];
      return rgb(e.peRed, e.peGreen, e.peBlue);
    }
    return 0;
  }
  return colour & 0xFFFFFF;
}

namespace {

struct ContextTable {
  std::unordered_map<uintptr_t, std::shared_ptr<DeviceContext>> contexts;
  uintptr_t next = 0x20000;
};

ContextTable& contexts() {
  static ContextTable* t = new ContextTable;  // never destroyed, like the object table
  return *t;
}

}  // namespace

HDC addContext(std::shared_ptr<DeviceContext> dc) {
  std::lock_guard lock(gdiLock());
  uintptr_t id = contexts().next;
  contexts().next += 16;
  dc->handle = reinterpret_cast<HDC>(id);
  contexts().contexts.emplace(id, std::move(dc));
  return reinterpret_cast<HDC>(id);
}

std::shared_ptr<DeviceContext> findContext(HDC dc) {
  std::lock_guard lock(gdiLock());
  auto it = contexts().contexts.find(reinterpret_cast<uintptr_t>(dc));
  return it == contexts().contexts.end() ? nullptr : it->second;
}

bool removeContext(HDC dc) {
  std::lock_guard lock(gdiLock());
  return contexts().contexts.erase(reinterpret_cast<uintptr_t>(dc)) > 0;
}

}  // namespace plat::gfx
