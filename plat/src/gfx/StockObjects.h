#pragma once
// The stock objects every context starts with.

#include "gfx/DeviceContext.h"

namespace plat::gfx {

// The stock font object (made by the text seam).
std::shared_ptr<GdiObject> makeSystemFont();

}  // namespace plat::gfx
