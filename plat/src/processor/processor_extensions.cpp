#include "plat/processor.h"

#include <cstdlib>
#include <cstring>

namespace plat {

bool processorExtensionsAllowed() {
  // A function-local constant: asked from other libraries' start-up too.
  static const bool allowed = [] {
    const char* portable = std::getenv("ZEV_PORTABLE_CODE");
    return portable == nullptr || std::strcmp(portable, "1") != 0;
  }();
  return allowed;
}

}  // namespace plat
