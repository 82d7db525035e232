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

 private:
  ImaStepTable() = default;
  Entry entries_[89 * 16];
};
