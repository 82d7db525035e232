#pragma once
// The parsed content of a resource script (see README.md for the format).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zevrc {

struct Resource {
  std::string type;  // upper case
  uint32_t id = 0;
  std::vector<uint8_t> data;
  std::string name;  // upper case; set for a resource named rather than numbered (id unused)
};

struct VersionRecord {
  uint32_t fileVersion[4] = {0, 0, 0, 0};
  uint32_t productVersion[4] = {0, 0, 0, 0};
  std::vector<std::pair<uint16_t, uint16_t>> translations;
  std::vector<std::pair<std::string, std::string>> values;
};

// One control of a dialog template.
struct DialogControl {
  uint32_t style = 0;
  uint32_t exStyle = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  int32_t id = 0;
  std::string className;
  // The title: a text, or a resource (an icon's number or name).
  enum class TitleKind : uint8_t { text = 0, number = 1, name = 2 } titleKind = TitleKind::text;
  std::string title;
  uint16_t titleNumber = 0;
};

// A DIALOG or DIALOGEX statement.
struct DialogTemplate {
  bool extended = false;
  uint32_t style = 0;
  uint32_t exStyle = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  uint16_t pointSize = 0;  // 0: no FONT statement
  uint16_t weight = 0;
  uint8_t italic = 0;
  uint8_t charSet = 1;
  std::string caption;
  std::string face;
  std::string className;
  std::vector<DialogControl> controls;
};

struct ResourceScript {
  std::vector<Resource> resources;  // string-table texts are resources of type STRING
  bool hasVersion = false;
  VersionRecord version;
  std::vector<std::string> inputFiles;  // files the script pulled in, for the depfile
};

}  // namespace zevrc
