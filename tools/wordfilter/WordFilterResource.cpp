/*
 * Encodes a text behind a header that is filled in two steps, first the length at offset 4, then
 * the checksum at offset 0, which comes from running the game's own reader over the buffer.
 */
#include "WordFilterResource.h"

#include "game/net/EncodedTextReader.h"

namespace wordfilter {

namespace {
void putLE(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}
}  // namespace

std::vector<uint8_t> BuildResourceFromText(const std::string& text) {
  std::vector<uint8_t> out(EncodedText::kHeaderSize);
  for (unsigned char c : text) out.push_back(EncodedText::Encode(c));
  putLE(out, 4, static_cast<uint32_t>(text.size()));
  // The reader stops two bytes short of the end: let it tell the checksum.
  EncodedTextReader reader;
  reader.Init(out.data(), out.size());
  char line[1024];
  // The lines themselves are not needed; reading to the end brings the reader's checksum up to
  // date.
  while (reader.ReadLine(line, sizeof line)) {
  }
  putLE(out, 0, reader.Checksum());
  return out;
}

std::vector<uint8_t> BuildResource(const std::vector<std::string>& entries) {
  std::string text;
  for (const std::string& entry : entries) text += entry + "\r\n";
  return BuildResourceFromText(text);
}

}  // namespace wordfilter
