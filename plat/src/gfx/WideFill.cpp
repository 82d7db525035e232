// See WideFill.h.
#include "gfx/WideFill.h"

#include "plat/processor.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace plat::gfx {

#if defined(__x86_64__)
namespace {

const bool kWideStores = plat::processorHas(plat::ProcessorFeature::avx512f);

// From here on the processor's string stores win: they write whole cache
// lines without reading them first, as the C library's memset does.
constexpr size_t kStringStoresFrom = 1024;

void fillByStringStores(uint32_t* d, size_t count, uint32_t value) {
  __asm__ volatile("rep stosl" : "+D"(d), "+c"(count) : "a"(value) : "memory");
}

__attribute__((target("avx512f"))) void fillByWideStores(uint32_t* d, size_t count, uint32_t value) {
  const __m512i v = _mm512_set1_epi32(static_cast<int>(value));
  size_t i = 0;
  for (; i + 16 <= count; i += 16) _mm512_storeu_si512(d + i, v);
  if (i < count) _mm512_mask_storeu_epi32(d + i, static_cast<__mmask16>((1u << (count - i)) - 1), v);
}

}  // namespace

bool fill32ByWideStores(uint32_t* d, size_t count, uint32_t value) {
  if (count >= kStringStoresFrom) {
    fillByStringStores(d, count, value);
    return true;
  }
  if (!kWideStores) return false;
  fillByWideStores(d, count, value);
  return true;
}

#else

bool fill32ByWideStores(uint32_t*, size_t, uint32_t) { return false; }

#endif

}  // namespace plat::gfx
