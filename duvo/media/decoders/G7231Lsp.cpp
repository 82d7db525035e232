#include "duvo/media/decoders/G7231Lsp.h"

#include "duvo/media/decoders/G7231BasicOps.h"
#include "duvo/media/decoders/G7231CosineTable.h"
#include "duvo/media/decoders/G7231LspTables.h"

namespace g7231 {

namespace {

// Prediction factors from the previous frame (Q15): 0.375 normally, 0.71875
// for a lost frame; and the least distance between neighbours.
const int16_t kPredictGood = 12288;
const int16_t kPredictLost = 23552;
const int16_t kSpacingGood = 0x100;
const int16_t kSpacingLost = 0x200;
const int16_t kLowestLsp = 0x180;
const int16_t kHighestLsp = 0x7E00;

// Pushes neighbours apart until each pair is at least `spacing` apart (less
// a small tolerance); false when ten passes do not get there.
bool spreadApart(int16_t lsp[kLpcOrder], int16_t spacing) {
  for (int pass = 0; pass < kLpcOrder; ++pass) {
    if (lsp[0] < kLowestLsp) lsp[0] = kLowestLsp;
    if (lsp[kLpcOrder - 1] > kHighestLsp) lsp[kLpcOrder - 1] = kHighestLsp;
    for (int j = 1; j < kLpcOrder; ++j) {
      int16_t overlap = sub(add(spacing, lsp[j - 1]), lsp[j]);
      if (overlap > 0) {
        overlap = int16_t(overlap >> 1);
        lsp[j - 1] = sub(lsp[j - 1], overlap);
        lsp[j] = add(lsp[j], overlap);
      }
    }
    bool stable = true;
    for (int j = 1; j < kLpcOrder && stable; ++j)
      if (sub(sub(add(lsp[j - 1], spacing), 4), lsp[j]) > 0) stable = false;
    if (stable) return true;
  }
  return false;
}

// -cos(w) in Q15 for an LSP frequency w (Q15 of pi): the table holds cos in
// Q14 every pi/256; the low 7 bits interpolate between entries.
int16_t negativeCosine(int16_t lsp) {
  // Hostile frames can leave a frequency below 0; the mask folds it onto the
  // table's second half (cos is even), so the index never leaves the table.
  const int index = (lsp >> 7) & 0x1FF;
  const int16_t fraction = int16_t(((lsp & 0x7F) << 8) + 0x80);
  int32_t acc = int32_t(kCosine[index]) << 16;
  acc = macLong(acc, sub(kCosine[index + 1], kCosine[index]), fraction);
  return negate(roundHigh(shiftLeftLong(acc, 1)));
}

// Multiplies the symmetric polynomial p (degree 2n, halves p[0..n] kept) by
// 1 - 2 cos(w) z^-1 + z^-2 and halves it. `c` is -cos(w) in Q15.
void multiplyFactor(int32_t p[6], int n, int16_t c) {
  p[n + 1] = addLong(multLongShort(p[n], c), p[n - 1]);
  for (int j = n; j >= 2; --j) p[j] = addLong(addLong(multLongShort(p[j - 1], c), p[j] >> 1), p[j - 2] >> 1);
  // p[0] is 2^28 >> (n - 2) here: 2 c p[0] / 2 is c << 16 >> n.
  p[1] = addLong(shiftLeftLong(int32_t(c) << 16, -n), p[1]) >> 1;
  p[0] >>= 1;
}

}  // namespace

void decodeLsp(uint32_t index, const int16_t prev[kLpcOrder], bool lost, int16_t lsp[kLpcOrder]) {
  if (lost) index = 0;
  const int16_t predict = lost ? kPredictLost : kPredictGood;
  const int16_t spacing = lost ? kSpacingLost : kSpacingGood;
  const int16_t* band2 = kLspBand2 + (index & 0xFF) * 4;
  const int16_t* band1 = kLspBand1 + ((index >> 8) & 0xFF) * 3;
  const int16_t* band0 = kLspBand0 + ((index >> 16) & 0xFF) * 3;
  for (int j = 0; j < 3; ++j) lsp[j] = band0[j];
  for (int j = 0; j < 3; ++j) lsp[3 + j] = band1[j];
  for (int j = 0; j < 4; ++j) lsp[6 + j] = band2[j];
  for (int j = 0; j < kLpcOrder; ++j) {
    const int16_t predicted = add(multRound(sub(prev[j], kLspDc[j]), predict), kLspDc[j]);
    lsp[j] = add(lsp[j], predicted);
  }
  if (!spreadApart(lsp, spacing))
    for (int j = 0; j < kLpcOrder; ++j) lsp[j] = prev[j];
}

void interpolateLsp(const int16_t cur[kLpcOrder], const int16_t prev[kLpcOrder], LpcFilter filters[kSubframes]) {
  // Weights of the current frame in Q14.
  static const int32_t kWeight[kSubframes - 1] = {4096, 8192, 12288};
  for (int k = 0; k < kSubframes - 1; ++k)
    for (int j = 0; j < kLpcOrder; ++j)
      filters[k][j] = saturate16((cur[j] * kWeight[k] + prev[j] * (16384 - kWeight[k]) + 8192) >> 14);
  for (int j = 0; j < kLpcOrder; ++j) filters[kSubframes - 1][j] = cur[j];
  for (int k = 0; k < kSubframes; ++k) lspToLpc(filters[k]);
}

void lspToLpc(int16_t coefficients[kLpcOrder]) {
  int16_t c[kLpcOrder];
  for (int j = 0; j < kLpcOrder; ++j) c[j] = negativeCosine(coefficients[j]);

  // The sum polynomial P from the even LSPs and the difference polynomial Q
  // from the odd ones, without their roots at z = -1 and z = 1: products of
  // (1 - 2 cos(w) z^-1 + z^-2), started in Q28 with two factors and halved
  // with each further one (Q25 at the end).
  int32_t p[6], q[6];
  p[0] = q[0] = 1 << 28;
  p[1] = macLong(multLong(c[0], 0x2000), c[2], 0x2000);
  q[1] = macLong(multLong(c[1], 0x2000), c[3], 0x2000);
  p[2] = addLong(multLong(c[0], c[2]) >> 1, 1 << 29);
  q[2] = addLong(multLong(c[1], c[3]) >> 1, 1 << 29);
  for (int n = 2; n < kLpcOrder / 2; ++n) {
    multiplyFactor(p, n, c[2 * n]);
    multiplyFactor(q, n, c[2 * n + 1]);
  }

  // A(z) = (P(z) (1 + z^-1) + Q(z) (1 - z^-1)) / 2, from Q25 to Q13.
  for (int i = 0; i < kLpcOrder / 2; ++i) {
    const int64_t sum = int64_t(p[i + 1]) + p[i];
    const int64_t difference = int64_t(q[i + 1]) - q[i];
    coefficients[i] = int16_t(saturate32((sum + difference) * 8 + 0x8000) >> 16);
    coefficients[kLpcOrder - 1 - i] = int16_t(saturate32((sum - difference) * 8 + 0x8000) >> 16);
  }
}

}  // namespace g7231
