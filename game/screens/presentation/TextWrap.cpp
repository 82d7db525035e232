#include "game/screens/presentation/TextWrap.h"

#include <cstring>
#include <vector>

// The heads tried, widest first, are: the whole text; each blank past the
// first character, from the end; the fixed cut, when it is shorter than the
// last of those; then one character less at a time down to one. The head is
// the first of them that fits. A head's width only grows with its length, so
// that first fit is found by halving the list instead of measuring every
// head, each measure as long as the text (a line of many short words would
// otherwise cost the square of its length for each row).
size_t WrapCut(const char* text, int32_t limit, size_t hardCut, TextMeasure& measure) {
  const size_t length = text ? std::strlen(text) : 0;
  if (length <= 1 || measure.Width(text, length) <= limit) return length;
  auto fits = [&](size_t head) { return measure.Width(text, head) <= limit; };

  // The listed heads after the whole text, widest first.
  std::vector<size_t> heads;
  for (size_t i = length - 1; i > 0; --i)
    if (text[i] == ' ') heads.push_back(i);
  const size_t lastListed = heads.empty() ? length : heads.back();
  if (hardCut > 0 && lastListed > hardCut) heads.push_back(hardCut);

  // The first listed head that fits.
  size_t low = 0, high = heads.size();
  while (low < high) {
    const size_t middle = low + (high - low) / 2;
    if (fits(heads[middle])) high = middle;
    else low = middle + 1;
  }
  if (low < heads.size()) return heads[low];

  // Then one character less at a time below the last one tried: the longest
  // that fits, or a single character.
  size_t shortest = 1, longest = (heads.empty() ? length : heads.back()) - 1;
  if (longest < 1) return 1;
  while (shortest < longest) {
    const size_t middle = longest - (longest - shortest) / 2;
    if (fits(middle)) shortest = middle;
    else longest = middle - 1;
  }
  return shortest;
}
