#pragma once
// What building an object's edges and fills needs from the renderer: blocks
// from its bounded pools and the rasterizer the fills are prepared for.

#include "vimbo/render/edge_builder.h"
#include "vimbo/render/raster_types.h"

namespace vimbo {

class MovieStream;

class DrawResources : public EdgeSource {
 public:
  // A fresh fill (default values), or null when none can be had.
  virtual RasterFill* AllocFill() = 0;
  virtual Rasterizer& Raster() = 0;
};

}  // namespace vimbo
