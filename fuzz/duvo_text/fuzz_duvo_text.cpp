/*
 * Runs one input through word splitting, field and key lookup, quote escaping and message
 * parameters. Results are never compared, so a run fails only if a call itself does. Most calls
 * share one output buffer, each overwriting the last.
 */
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "duvo/core/Msg.h"
#include "duvo/core/WordTokenizer.h"
#include "duvo/core/xText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string line(reinterpret_cast<const char*>(data), size);  // terminated copy; may hold NULs

  WordTokenizer tokenizer;
  int16_t words = tokenizer.Tokenize(line.c_str(), line.size());
  char buffer[600];
  // Both ends are included on purpose: a return of 3 gives indexes -1 to 3, so out-of-range words
  // are asked for too.
  for (int i = -1; i <= words; ++i) {
    tokenizer.CopyWord(i, buffer, sizeof buffer);
    tokenizer.CopyRest(i, buffer, sizeof buffer);
    tokenizer.CopyWord(i, buffer, 1);
  }

  const char separator = size ? static_cast<char>(data[0]) : ',';
  int fields = xCountFields(line.c_str(), separator);
  for (int n = 0; n <= fields + 1 && n < 64; ++n) xGetField(n, line.c_str(), buffer, sizeof buffer, separator);

  std::string key = line.substr(0, size % 8);
  xParseKeyValue(line.c_str(), key.c_str(), buffer, sizeof buffer);
  xParseKeyValue(line.c_str(), "Port", buffer, 4);

  std::string escaped(line.size() + 1, '\0');
  std::string back(line.size() + 1, '\0');
  xEscapeQuotes(line.c_str(), escaped.data());
  xUnescapeQuotes(escaped.c_str(), back.data());
  xEscapeQuotes(line.c_str(), buffer, 16);

  Msg message(1);
  message.SetParamString(0, line.c_str());
  // The remainder never exceeds size, so the length stays within the text: 4500 bytes give 500.
  message.SetParamString(1, line.c_str(), size % 2000);
  message.SetParamBlock(2, data, size);
  Msg copy = message;
  copy.GetParamString(2, buffer, sizeof buffer);
  copy.CopyParamBlock(1, buffer, sizeof buffer);
  return 0;
}
