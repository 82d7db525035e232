#pragma once
// IMA ADPCM step table: for each of the 89 step indices and 16 codes, the
// predictor delta and the next step index (times 32, as stored).

#include <cstdint>
#include <memory>

class ImaStepTable {
 public:
  struct Entry {
    int32_t delta;
    int32_t nextIndexTimes32;
  };

  // Builds the table; null when memory runs out.
  static std::unique_ptr<ImaStepTable> create();

  const Entry& at(int stepIndex, int code) const { return entries_[stepIndex * 16 + code]; }

  // The step index after a code: what at(stepIndex, code) holds, reckoned
  // without a load, so a decoder's chain from sample to sample is an add and
  // a clamp rather than a table read that waits on the one before.
  static int NextIndex(int stepIndex, int code) {
    static constexpr int8_t kChange[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
    const int next = stepIndex + kChange[code & 7];
    return next < 0 ? 0 : next > 88 ? 88 : next;
  }

 private:
  ImaStepTable() = default;
  Entry entries_[89 * 16];
};
