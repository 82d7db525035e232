#include "game/screens/TextWrap.h"

#include <cstring>

size_t WrapCut(const char* text, int32_t limit, size_t hardCut, TextMeasure& measure) {
  const size_t length = text ? std::strlen(text) : 0;
  size_t head = length;
  while (head > 1 && measure.Width(text, head) > limit) {
    size_t blank = head;
    for (size_t i = head - 1; i > 0; --i)
      if (text[i] == ' ') {
        blank = i;
        break;
      }
    if (blank < head) {
      head = blank;
    } else if (hardCut > 0 && head > hardCut) {
      head = hardCut;
    } else {
      // A run without a usable blank, still too wide: break inside the word.
      --head;
    }
  }
  return head;
}
