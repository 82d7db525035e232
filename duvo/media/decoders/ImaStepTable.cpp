/*
 * Works out the IMA ADPCM delta and next step index for each index and code pair ahead of
 * decoding.
 */
#include "duvo/media/decoders/ImaStepTable.h"

#include <new>

namespace {

const int32_t kImaSteps[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// Bit 3 is only the sign, so both halves match; NextIndex repeats the first eight and must agree.
const int kImaIndexChange[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

}  // namespace

std::unique_ptr<ImaStepTable> ImaStepTable::create() {
  std::unique_ptr<ImaStepTable> table(new (std::nothrow) ImaStepTable);
  if (!table) return nullptr;
  for (int index = 0; index < 89; ++index) {
    const int32_t step = kImaSteps[index];
    for (int code = 0; code < 16; ++code) {
      // Each shift truncates on its own, so the terms can't be merged into one product: step 7,
      // code 7 gives 0 + 7 + 3 + 1 = 11, not 7 * 15 / 8 = 13.
      int32_t delta = (step >> 3);
      if (code & 4) delta += step;
      if (code & 2) delta += step >> 1;
      if (code & 1) delta += step >> 2;
      if (code & 8) delta = -delta;
      int next = index + kImaIndexChange[code];
      if (next < 0) next = 0;
      if (next > 88) next = 88;
      // Divide the stored index by 32 before passing it to at().
      table->entries_[index * 16 + code] = Entry{delta, next * 32};
    }
  }
  return table;
}
