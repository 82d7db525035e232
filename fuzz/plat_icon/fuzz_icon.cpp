// Feeds arbitrary bytes to the icon and cursor file reader at a few wanted sizes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "cursor/icon_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy: any read past the end is caught.
  std::vector<uint8_t> copy(data, data + size);
  for (int side : {16, 32, 48}) {
    auto image = plat::detail::decodeIconFile(copy.data(), copy.size(), side, side);
    if (image && image->argb.size() != static_cast<size_t>(image->width) * image->height) __builtin_trap();
  }
  return 0;
}
