#include "duvo/core/xAllocator.h"

#include <cstdint>
#include <cstdio>

#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"

void* xAllocateOrRaise(std::size_t count, std::size_t size) {
  void* block = size != 0 && count > SIZE_MAX / size ? nullptr : xNewBlock(count * size);
  if (block == nullptr) {
    xThrow(ERR_NO_MEMORY);
    // No frame on the chain: a container cannot go on with a null block, so
    // the raise leaves anyway and reaches the export's catch.
    throw xErrorRaise{ERR_NO_MEMORY};
  }
  return block;
}

xString xToString(long long number) {
  char text[24];
  std::snprintf(text, sizeof text, "%lld", number);
  return xString(text);
}
