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

struct ResourceScript {
  std::vector<Resource> resources;  // string-table texts are resources of type STRING
  bool hasVersion = false;
  VersionRecord version;
  std::vector<std::string> inputFiles;  // files the script pulled in, for the depfile
};

}  // namespace zevrc
