/*
 * Turns a placed object's character into raster edges and fills held by the object, and finds the
 * clip fill among them. BuildObjectEdges chooses a reader by character type and hands it the
 * addresses of the object's own list heads, so a later call finds the lists and returns at once.
 */
#include "vimbo/render/object_drawing.h"

#include "vimbo/core/character_entry.h"
#include "vimbo/core/movie_stream.h"
#include "vimbo/core/placed_object.h"
#include "vimbo/core/swf_tags.h"
#include "vimbo/render/shape_reader.h"
#include "vimbo/render/text_drawing.h"

namespace vimbo {

void BuildObjectEdges(DrawResources& resources, PlacedObject& object, const FixedMatrix& world, const ColorXform& cxform) {
  // One non-empty list counts as built. For a new matrix or colour transform to take effect, both
  // lists must be cleared first.
  if (object.edges || object.fills || !object.character) return;
  CharacterEntry& c = *object.character;
  MovieStream* movie = c.movie;
  if (!movie || movie->streamError) return;
  auto** fills = reinterpret_cast<RasterFill**>(&object.fills);
  auto** edges = reinterpret_cast<RasterEdge**>(&object.edges);
  bool clipMask = object.clipDepth != 0;
  switch (c.type) {
    case CharacterType::Shape: {
      ShapeReader reader(resources, movie, c.data, 0, world, fills, edges);
      // DefineShape3 stores colours with an alpha byte, DefineShape and DefineShape2 without, so
      // this decides how many bytes each colour takes.
      reader.hasAlpha = c.tagCode == kTagDefineShape3;
      reader.cxform = cxform;
      reader.clipMask = clipMask;
      reader.BuildEdges(true, &object.bounds, &c);
      break;
    }
    case CharacterType::MorphShape: {
      ShapeReader reader(resources, movie, c.data, 0, world, fills, edges);
      reader.hasAlpha = true;
      reader.cxform = cxform;
      reader.clipMask = clipMask;
      reader.ratio = object.ratio;
      reader.BuildMorphEdges(&object.bounds);
      break;
    }
    case CharacterType::Text: {
      TextTarget target{fills, edges, clipMask, c.tagCode == kTagDefineText2, &object.bounds};
      BuildTextEdges(resources, movie, c, world, cxform, target);
      break;
    }
    default:
      break;
  }
}

RasterFill* ObjectClipFill(const PlacedObject& object) {
  for (RasterFill* f = ObjectFills(object); f; f = f->next)
    if (f->kind == kFillClip) return f;
  return nullptr;
}

}  // namespace vimbo
