#pragma once

#include <cstdint>

namespace ZEVCryptMini::blowfish {

// The initial P-array and S-boxes: hexadecimal digits of pi.
extern const uint32_t kInitialP[18];
extern const uint32_t kInitialS[4][256];

}  // namespace ZEVCryptMini::blowfish
