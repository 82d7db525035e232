#pragma once
// The process's FreeType library, used under the drawing lock only.

#include <ft2build.h>
#include FT_FREETYPE_H

namespace plat::text {

// Null when FreeType could not start.
FT_Library ftLibrary();

}  // namespace plat::text
