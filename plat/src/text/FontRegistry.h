#pragma once
// Which font file serves a requested face: the run-time registrations, the
// fixed alias table and the Liberation/DejaVu families (see font.h).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat::text {

struct FontChoice {
  std::string path;            // empty when no file could be found
  int faceIndex = 0;
  std::string reportedName;    // what getTextFace answers
  bool syntheticBold = false;  // the family has no bold file
  bool syntheticItalic = false;
};

// The bytes of a font file, read once and shared by every font made from it
// (null when unreadable or over 64 MB). Call under the drawing lock.
std::shared_ptr<const std::vector<uint8_t>> fontFileBytes(const std::string& path);

FontChoice chooseFont(const std::string& face, bool bold, bool italic);
int registerFontFile(const std::string& path);
bool unregisterFontFile(const std::string& path);
std::string familyOfFile(const std::string& path);

}  // namespace plat::text
