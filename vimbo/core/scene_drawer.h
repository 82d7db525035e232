#pragma once
// The seam between the display list and the renderer that draws it: the
// renderer keeps each object's edges and fills (in PlacedObject::edges and
// fills) and hands them back here when the object's transform changes or the
// object goes. The display list never looks inside them.

namespace vimbo {

struct PlacedObject;

class SceneDrawer {
 public:
  virtual ~SceneDrawer() = default;
  // Returns the object's cached edges and fills to the renderer's pools.
  virtual void ReleaseObject(PlacedObject& object) = 0;
};

}  // namespace vimbo
