// Reads arbitrary bytes as a registry file; whatever is accepted must write
// back to a file that reads as the same tree (a root rewritten after any
// change must never lose or alter what it held).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "settings/registry_tree.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string problem;
  const auto tree = plat::parseRegistry(text, &problem);
  if (!tree) {
    check(!problem.empty());  // a refusal always says why (the trace line)
    return 0;
  }
  const std::string written = plat::serializeRegistry(*tree);
  const auto again = plat::parseRegistry(written);
  check(again.has_value());
  check(plat::serializeRegistry(*again) == written);
  return 0;
}
