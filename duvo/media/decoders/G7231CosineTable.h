#pragma once
// Cosine table of the LSP to LPC conversion (G7231CosineTable.cpp).

#include <cstdint>

namespace g7231 {

extern const int16_t kCosine[513];

}  // namespace g7231
