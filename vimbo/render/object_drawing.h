#pragma once
// What one placed object contributes to a render pass: the RasterEdges and
// RasterFills of its shape, morph shape or text for its world matrix and
// colour transform, kept in the object until its transform changes. Buttons,
// sprites, bitmaps, fonts, sounds and movie roots draw nothing themselves.

#include "vimbo/core/color_types.h"
#include "vimbo/core/fixed_types.h"
#include "vimbo/render/draw_resources.h"

namespace vimbo {

struct PlacedObject;

// Builds the object's edges and fills unless it has some (or its movie has a
// stream error); a clip layer gets one clip fill and no strokes.
void BuildObjectEdges(DrawResources& resources, PlacedObject& object, const FixedMatrix& world, const ColorXform& cxform);

inline RasterEdge* ObjectEdges(const PlacedObject& object);
inline RasterFill* ObjectFills(const PlacedObject& object);

// The object's clip fill (of a clip layer), or null.
RasterFill* ObjectClipFill(const PlacedObject& object);

}  // namespace vimbo

#include "vimbo/core/placed_object.h"

namespace vimbo {
inline RasterEdge* ObjectEdges(const PlacedObject& object) { return static_cast<RasterEdge*>(object.edges); }
inline RasterFill* ObjectFills(const PlacedObject& object) { return static_cast<RasterFill*>(object.fills); }
}  // namespace vimbo
