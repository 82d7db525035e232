// The page scanner over arbitrary bytes: every token and attribute read
// stays inside the input and every call makes progress; entities and colours
// of the values are looked up on the way.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "html/ColorTable.h"
#include "html/EntityTable.h"
#include "html/Tokenizer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly `size` bytes, so that reading past the end is caught.
  char* copy = static_cast<char*>(std::malloc(size ? size : 1));
  for (size_t i = 0; i < size; ++i) copy[i] = static_cast<char>(data[i]);
  const char* p = copy;
  const char* end = copy + size;
  std::string_view name, text, attribute, value;
  while (p < end) {
    const char* next = html::NextToken(p, end, name, text);
    if (next <= p || next > end) std::abort();
    p = next;
    if (name.size() > html::kMaxTagName + 2 || (!name.empty() && text.size() > html::kMaxAttributeText)) std::abort();
    if (name.empty()) {
      html::EntityTable::Lookup(text.substr(0, 16));
      continue;
    }
    const char* a = text.data();
    const char* aend = a + text.size();
    while (a < aend) {
      const char* anext = html::NextAttribute(a, aend, attribute, value);
      if (anext > aend) std::abort();
      a = anext == a ? a + 1 : anext;
      html::ColorTable::Parse(value);
    }
  }
  std::free(copy);
  return 0;
}
