/*
 * Starts FreeType on the first call and keeps that outcome for later ones.
 */
#include "text/FtLibrary.h"

namespace plat::text {

FT_Library ftLibrary() {
  static FT_Library library = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) return static_cast<FT_Library>(nullptr);
    return l;
  }();
  return library;
}

}  // namespace plat::text
