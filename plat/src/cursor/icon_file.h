#pragma once
// Icon (.ico) and cursor (.cur) files: a directory of pictures of several
// sizes, each a PNG or a device-independent bitmap with an AND mask (internal).
//
// Outside input: every offset and size is checked against the file, pictures
// are at most 256 pixels a side, and a damaged file gives nothing.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "plat/cursor.h"

namespace plat::detail {

// The picture nearest to the wanted size (an exact size first, the most
// colours among equals; else the smallest larger one, else the largest), as
// 0xAARRGGBB with its hot spot (cursors; (0, 0) for icons).
std::optional<CursorImage> decodeIconFile(const uint8_t* data, size_t size, int wantWidth, int wantHeight);

}  // namespace plat::detail
