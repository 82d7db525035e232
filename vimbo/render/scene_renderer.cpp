/*
 * Draws the dirty rectangles of a display list by walking its object tree and handing edges and
 * fills to the rasterizer, one Attach to Paint pass per rectangle. RenderDirty marks everything
 * for rebuilding when the pixel format or palette has changed, then RenderRect paints the
 * background and DrawChildren and DrawObject recurse, joining matrices and colour transforms on
 * the way down. Edges and fills come from two counted pools and stay with their objects between
 * passes, until ReleaseObject returns them.
 */
#include "vimbo/render/scene_renderer.h"

#include <algorithm>
#include <new>

#include "vimbo/core/character_dictionary.h"
#include "vimbo/core/display_list.h"
#include "vimbo/core/fixed_matrix.h"
#include "vimbo/core/fixed_rect.h"
#include "vimbo/core/placed_object.h"
#include "vimbo/render/color_math.h"
#include "vimbo/render/object_drawing.h"
#include "vimbo/render/palette_cache.h"

namespace vimbo {

SceneRenderer::SceneRenderer(DisplayList& scene)
    : scene_(scene), edgePool_(sizeof(RasterEdge), 600), fillPool_(sizeof(RasterFill), 64) {
  scene_.drawer = this;
}

SceneRenderer::~SceneRenderer() {
  // The pools and the rasterizer are members, so they are still alive here; the objects outlive
  // them and must not keep pointers into them.
  ReleaseTree(&scene_.root);
  if (scene_.drawer == this) scene_.drawer = nullptr;
}

void SceneRenderer::ReleaseTree(PlacedObject* object) {
  for (PlacedObject* c = object->firstChild; c; c = c->nextSibling) {
    ReleaseObject(*c);
    ReleaseTree(c);
  }
}

RasterEdge* SceneRenderer::AllocEdge() {
  if (liveEdges_ >= kMaxLiveEdges) return nullptr;
  void* block = edgePool_.Alloc();
  if (!block) return nullptr;
  ++liveEdges_;
  return new (block) RasterEdge();
}

RasterFill* SceneRenderer::AllocFill() {
  if (liveFills_ >= kMaxLiveFills) return nullptr;
  void* block = fillPool_.Alloc();
  if (!block) return nullptr;
  ++liveFills_;
  return new (block) RasterFill();
}

void SceneRenderer::ReleaseObject(PlacedObject& object) {
  for (RasterFill* f = ObjectFills(object); f;) {
    RasterFill* next = f->next;
    // A ramp or colour map belongs to the rasterizer's pools, so it goes back before the fill that
    // points to it is destroyed.
    if (f->prepared && f->rasterizer) f->rasterizer->ReleaseFill(*f);
    // Balances the Retain that ShapeReader::ReadBitmapFill took for this fill.
    if (f->bitmap) CharacterDictionary::Release(f->bitmap);
    f->~RasterFill();
    fillPool_.Free(f);
    --liveFills_;
    f = next;
  }
  for (RasterEdge* e = ObjectEdges(object); e;) {
    RasterEdge* next = e->next;
    e->~RasterEdge();
    edgePool_.Free(e);
    --liveEdges_;
    e = next;
  }
  object.edges = nullptr;
  object.fills = nullptr;
}

void SceneRenderer::RenderDirty(const PixelTarget& target) {
  // Fills are prepared for one pixel format and palette: another builds them again.
  uint32_t palette = target.palette ? target.palette->serial : 0;
  if (target.format != lastFormat_ || palette != lastPalette_) {
    // Before the first pass lastFormat_ is -1, and the call only notes the format and palette.
    if (lastFormat_ >= 0) {
      scene_.MarkAllTransformsDirty();
      scene_.MarkAllDirty();
    }
    lastFormat_ = target.format;
    lastPalette_ = palette;
  }
  scene_.RenderDirty([&](const FixedRect& pixels) { RenderRect(pixels, target); });
}

void SceneRenderer::RenderRect(const FixedRect& pixels, const PixelTarget& target) {
  rasterizer_.smoothing = scene_.smoothing;
  rasterizer_.paletteMapping = scene_.paletteMapping;
  if (!rasterizer_.Attach(target, &pixels, scene_.antiAliased)) return;
  rasterizer_.BeginPaint();
  rasterizer_.painted = false;
  FixedRect area = RectIntersect(pixels, {0, target.width, 0, target.height});
  if (RectIsEmpty(area) || area.xmin >= area.xmax || area.ymin >= area.ymax) return;
  // The rectangle in raster units, as object bounds are.
  int32_t unit = scene_.antiAliased ? 4 : 1;
  FixedRect sides{area.xmin * unit, area.xmax * unit, area.ymin * unit, area.ymax * unit};

  // The background: an opaque solid painted over the whole rectangle first.
  RasterFill background;
  background.rasterizer = &rasterizer_;
  background.kind = kFillSolid;
  PackedColor c = scene_.background;
  // 0x203040 splits into 32, 48 and 64; the alpha is 255 whatever the top byte holds.
  background.color = SplitColor{static_cast<uint16_t>((c >> 16) & 0xFF), static_cast<uint16_t>((c >> 8) & 0xFF),
                                static_cast<uint16_t>(c & 0xFF), 255};
  rasterizer_.PrepareFill(background);
  rasterizer_.PaintBackground(background);

  DrawChildren(&scene_.root, scene_.viewMatrix, scene_.viewCxform, nullptr, sides);
  rasterizer_.Paint();
  // The rasterizer points at this local fill during the pass, so it is released only after Paint.
  rasterizer_.ReleaseFill(background);
}

void SceneRenderer::DrawChildren(PlacedObject* parent, const FixedMatrix& world, const ColorXform& cxform,
                                 RasterFill* clip, const FixedRect& area) {
  for (PlacedObject* c = parent->firstChild; c;) c = DrawObject(c, world, cxform, clip, area);
}

// Returns the next sibling still to draw. A clip layer draws the siblings it clips itself, so it
// returns the first one deeper than its clipDepth.
PlacedObject* SceneRenderer::DrawObject(PlacedObject* object, const FixedMatrix& parentWorld,
                                        const ColorXform& parentCxform, RasterFill* clip, const FixedRect& area) {
  FixedMatrix world = MatrixConcat(object->matrix, parentWorld);
  ColorXform cxform = ConcatCxform(parentCxform, object->cxform);
  bool overlaps = RectsOverlap(object->bounds, area);
  if (object->clipDepth) {
    RasterFill* mask = nullptr;
    bool hidden = false;
    if (!RectIsEmpty(object->bounds)) {
      if (overlaps) {
        BuildObjectEdges(*this, *object, world, cxform);
        mask = ObjectClipFill(*object);
      } else {
        hidden = true;  // the mask misses this rectangle, so nothing it clips shows here
      }
    }
    PlacedObject* s = object->nextSibling;
    while (s && s->depth <= object->clipDepth) {
      if (hidden) s = s->nextSibling;
      else s = DrawObject(s, parentWorld, parentCxform, mask ? mask : clip, area);
    }
    // An outermost mask is linked to ClipChainEnd, not null: Rasterizer::Visible takes a null clip
    // to mean the fill may be painted, and a mask must never show itself.
    if (mask) {
      // The mask's own edges come last; its clip fill is itself clipped by the enclosing mask.
      rasterizer_.AddShape(ObjectEdges(*object), ObjectFills(*object), clip ? clip : ClipChainEnd());
    } else if (!hidden) {
      // A clip layer without a fill clips nothing; it draws as any object.
      DrawChildren(object, world, cxform, clip, area);
    }
    return s;
  }
  if (overlaps) {
    BuildObjectEdges(*this, *object, world, cxform);
    if (object->edges) rasterizer_.AddShape(ObjectEdges(*object), ObjectFills(*object), clip);
  }
  // Children are walked even when the object misses the area, as each is tested by its own bounds.
  DrawChildren(object, world, cxform, clip, area);
  return object->nextSibling;
}

}  // namespace vimbo
