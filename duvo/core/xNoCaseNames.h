#pragma once
// A fixed table of lowercase names and their values, looked up without
// regard to a word's case. A word is compared only with the names of its own
// length: the protocol parsers look a name or two up in every line, and
// walking the whole table cost more than the rest of a short command.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "duvo/core/xText.h"

// Longer words are none of the names of any table.
inline constexpr size_t kNoCaseNameLongest = 31;

template <class Value, size_t N>
class xNoCaseNames {
 public:
  struct Entry {
    std::string_view text;
    Value value{};
  };
  static constexpr size_t kLongest = kNoCaseNameLongest;

  explicit constexpr xNoCaseNames(const Entry (&entries)[N]) {
    for (size_t i = 0; i < N; ++i) entries_[i] = entries[i];
    // Stable by length, so the names of one length lie together.
    for (size_t i = 1; i < N; ++i)
      for (size_t j = i; j > 0 && entries_[j - 1].text.size() > entries_[j].text.size(); --j)
        std::swap(entries_[j - 1], entries_[j]);
    size_t at = 0;
    for (size_t length = 0; length <= kLongest + 1; ++length) {
      while (at < N && entries_[at].text.size() < length) ++at;
      first_[length] = static_cast<uint8_t>(at);
    }
  }

  // The value of the name equal to `word` without regard to case, or `none`.
  Value Find(std::string_view word, Value none) const {
    if (word.size() > kLongest) return none;
    for (size_t i = first_[word.size()]; i < first_[word.size() + 1]; ++i)
      if (xSameTextNoCase(entries_[i].text, word)) return entries_[i].value;
    return none;
  }

 private:
  static_assert(N < 256, "the index by length is a byte");
  Entry entries_[N] = {};
  uint8_t first_[kLongest + 2] = {};
};
