/*
 * Answers whether an optional x86-64 instruction set may be used: processorHas first asks the
 * environment switch, then the compiler's runtime detection. Builds for another architecture
 * answer false.
 */
#include <cstdlib>
#include <cstring>

#include "plat/processor.h"

namespace plat {

namespace {

bool extensionsAllowed() {
  // Read once and kept, so later changes of the variable have no effect. Only the exact value "1"
  // turns the extensions off; unset, empty or "0" allows them.
  static const bool allowed = [] {
    const char* portable = std::getenv("ZEV_PORTABLE_CODE");
    return portable == nullptr || std::strcmp(portable, "1") != 0;
  }();
  return allowed;
}

}  // namespace

bool processorHas(ProcessorFeature feature) {
#if defined(__x86_64__)
  if (!extensionsAllowed()) return false;
  // Asked while libraries start: the processor model is read first.
  __builtin_cpu_init();
  switch (feature) {
    case ProcessorFeature::avx:
      return __builtin_cpu_supports("avx");
    case ProcessorFeature::avx2:
      return __builtin_cpu_supports("avx2");
    case ProcessorFeature::avx512f:
      return __builtin_cpu_supports("avx512f");
    case ProcessorFeature::avx512bw:
      return __builtin_cpu_supports("avx512bw");
    case ProcessorFeature::avx512vbmi:
      return __builtin_cpu_supports("avx512vbmi");
    case ProcessorFeature::bmi2:
      return __builtin_cpu_supports("bmi2");
  }
#endif
  (void)feature;
  return false;
}

}  // namespace plat
