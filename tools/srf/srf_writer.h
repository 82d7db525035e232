#pragma once
// Builds SRF resource files ('srf1' or 'srf2', big-endian) from a list of
// typed, numbered resources. Written on its own, from the file layout alone,
// so the tests check the reader against an independent writer. Extra knobs
// make damaged files on purpose (wrong total length, raw map bytes).

#include <cstdint>
#include <string>
#include <vector>

namespace srftool {

uint32_t fourCharTag(const char* text);  // "Mn01" -> 'Mn01'

struct SrfResource {
  uint32_t type = 0;
  int32_t id = 0;
  std::vector<uint8_t> data;  // what the resource reads as
  // srf2 only: store with a flag byte and this many bytes (a prefix of data,
  // the rest zero on reading); 0 = stored whole. flag is the stored flag byte.
  uint32_t storedSize = 0;
  uint8_t flag = 0;
};

struct SrfWriteOptions {
  int version = 1;                 // 1 or 2
  int64_t totalLengthDelta = 0;    // added to the correct total length
  uint32_t padMapTo = 0;           // grow the map with zero bytes to this length
  bool groupByType = true;         // one group per type (else one per resource)
};

// The SRF bytes. Resources keep their order; groups appear in first-use order.
std::vector<uint8_t> buildSrf(const std::vector<SrfResource>& resources, const SrfWriteOptions& options = {});

// Writes bytes to a file; false on failure.
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace srftool
