#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/screens/presentation/TextWrap.h"

namespace {
// Character widths from the input's first bytes: 0 to 15 pixels each.
class TableMeasure : public TextMeasure {
 public:
  TableMeasure(const uint8_t* table, size_t n) : table_(table), n_(n) {}
  int32_t Width(const char* text, size_t length) override {
    int32_t w = 0;
    for (size_t i = 0; i < length; ++i) w += n_ ? table_[static_cast<uint8_t>(text[i]) % n_] & 15 : 7;
    return w;
  }

 private:
  const uint8_t* table_;
  size_t n_;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int32_t limit = static_cast<int8_t>(data[0]) * 4;
  const size_t tableSize = data[1] % 17;
  if (size < 2 + tableSize) return 0;
  TableMeasure measure(data + 2, tableSize);
  std::string text(reinterpret_cast<const char*>(data + 2 + tableSize), size - 2 - tableSize);
  text = text.c_str();  // the game's texts end at their first zero
  // As the chat history wraps a line: a head, then continuation rows.
  std::string joined;
  const char* rest = text.c_str();
  size_t rows = 0;
  for (bool first = true; first || *rest; first = false) {
    const size_t cut = WrapCut(rest, limit, first ? 50 : 25, measure);
    if (*rest && cut == 0) std::abort();         // no progress: wrapping would never end
    if (cut > std::string(rest).size()) std::abort();
    joined.append(rest, cut);
    rest += cut;
    if (++rows > text.size() + 1) std::abort();
  }
  if (joined != text) std::abort();
  return 0;
}
