/*
 * Supplies neutral defaults for drawables, so that a subclass must write only Draw. The dirty-list
 * methods work by whole rectangles: they record where an item is, and DrawClipped calls Draw when
 * that place was touched.
 */
#include "duvo/gfx/xDrawable.h"

#include "duvo/gfx/DirtyRectList.h"

xDrawable::~xDrawable() = default;
void xDrawable::Unload() {}
void xDrawable::ItemBounds(xRect* out, int16_t) { *out = xRect(); }
void xDrawable::Bounds(xRect* out) { *out = xRect(); }
int16_t xDrawable::ItemCount() { return 0x7FFF; }
int16_t xDrawable::HasItem(int16_t) { return 1; }

void xDrawable::DrawClipped(WinOffscreenCanvas* canvas, const xRect* at, int16_t item, int flags, int32_t param,
                            const DirtyRectList* dirty) {
  if (dirty->Intersects(*at)) Draw(canvas, at, item, flags, param);
}

void xDrawable::AddArea(DirtyRectList* list, const xRect* at, int16_t, int, int32_t) {
  list->Add(*at, kItemWasteLimit, kItemMergeDepth);
}

void xDrawable::AddChangedArea(DirtyRectList* list, const xRect* at, int16_t item, int flags, int32_t param,
                               const xRect* oldAt, int16_t oldItem, int oldFlags, int32_t oldParam) {
  // oldAt is only compared, not added: an item moved away from it marks just its new place here.
  if (item != oldItem || flags != oldFlags || !(*at == *oldAt) || param != oldParam)
    AddArea(list, at, item, flags, param);
}

void xDrawable::Reserved(int32_t) {}
