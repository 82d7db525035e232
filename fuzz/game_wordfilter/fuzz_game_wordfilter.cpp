// Resource bytes through the word filter's loader, then a sentence check.
#include <cstddef>
#include <cstdint>

#include "game/net/WordFilter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WordFilter::Clear();
  if (WordFilter::LoadFromBytes(data, size)) {
    char word[32];
    WordFilter::CheckSentence("a quick brown fox, badly abad bad!", word, sizeof word);
  }
  WordFilter::Clear();
  return 0;
}
