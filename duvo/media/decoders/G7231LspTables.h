#pragma once
// LSP quantiser tables (G7231LspTables.cpp).

#include <cstdint>

#include "duvo/media/decoders/G7231Constants.h"

namespace g7231 {

extern const int16_t kLspDc[kLpcOrder];
extern const int16_t kLspBand0[256 * 3];
extern const int16_t kLspBand1[256 * 3];
extern const int16_t kLspBand2[256 * 4];

}  // namespace g7231
