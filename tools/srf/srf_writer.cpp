/*
 * Turns a list of resources into the bytes of one SRF file, and saves byte vectors to disk.
 * buildSrf lays out the map first with zeroed entries, appends the data of each resource behind
 * it, and then goes back to fill in the offsets and sizes once they are known. Integers are
 * written high byte first.
 */
#include "tools/srf/srf_writer.h"

#include <cstdio>
#include <cstring>
#include <map>

namespace srftool {
namespace {

void put32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 24));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

void set32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  out[at] = static_cast<uint8_t>(v >> 24);
  out[at + 1] = static_cast<uint8_t>(v >> 16);
  out[at + 2] = static_cast<uint8_t>(v >> 8);
  out[at + 3] = static_cast<uint8_t>(v);
}

}  // namespace

// Packs the characters high byte first, so "srf1" becomes 0x73726631; a terminator in fourth place
// counts as a space.
uint32_t fourCharTag(const char* text) {
  uint32_t tag = 0;
  for (int i = 0; i < 4; ++i) tag = (tag << 8) | static_cast<uint8_t>(text[i] ? text[i] : ' ');
  return tag;
}

std::vector<uint8_t> buildSrf(const std::vector<SrfResource>& resources, const SrfWriteOptions& options) {
  const bool v2 = options.version == 2;
  // An entry holds id, offset and size, and in srf2 the stored size as well.
  const uint32_t width = v2 ? 16 : 12;
  // Groups: (type, indices of resources).
  std::vector<std::pair<uint32_t, std::vector<size_t>>> groups;
  for (size_t i = 0; i < resources.size(); ++i) {
    bool placed = false;
    if (options.groupByType) {
      for (auto& g : groups) {
        if (g.first == resources[i].type) {
          g.second.push_back(i);
          placed = true;
          break;
        }
      }
    }
    // With grouping off, placed stays false, so a type that repeats gets a new group each time.
    if (!placed) groups.push_back({resources[i].type, {i}});
  }
  uint32_t mapLength = 0;
  // The 8 bytes are a group's type and count: two srf1 resources of one type need 8 + 12 * 2 = 32.
  for (auto& g : groups) mapLength += 8 + width * static_cast<uint32_t>(g.second.size());
  if (options.padMapTo > mapLength) mapLength = options.padMapTo;

  std::vector<uint8_t> out;
  put32(out, fourCharTag(v2 ? "srf2" : "srf1"));
  put32(out, 0);  // total length, set below
  put32(out, mapLength);
  // Indexed by resource, because the map runs group by group while the data follows list order.
  std::vector<size_t> entryAt(resources.size());
  for (auto& g : groups) {
    put32(out, g.first);
    put32(out, static_cast<uint32_t>(g.second.size()));
    for (size_t i : g.second) {
      entryAt[i] = out.size();
      for (uint32_t k = 0; k < width; k += 4) put32(out, 0);
    }
  }
  // The data must start at 12 + mapLength, so padding asked for by padMapTo is filled with zeros
  // here.
  out.resize(12 + mapLength, 0);
  for (size_t i = 0; i < resources.size(); ++i) {
    const SrfResource& r = resources[i];
    uint32_t offset = static_cast<uint32_t>(out.size());
    uint32_t size = static_cast<uint32_t>(r.data.size());
    uint32_t stored = size;
    // For 10 bytes of data and a storedSize of 4, this writes the flag and 4 bytes, with size 10
    // and stored 4 in the entry. The offset points at the flag byte.
    if (v2 && r.storedSize != 0 && r.storedSize != size) {
      stored = r.storedSize;
      out.push_back(r.flag);
      for (uint32_t k = 0; k < stored; ++k) out.push_back(k < size ? r.data[k] : 0);
    } else {
      out.insert(out.end(), r.data.begin(), r.data.end());
    }
    set32(out, entryAt[i], static_cast<uint32_t>(r.id));
    set32(out, entryAt[i] + 4, offset);
    set32(out, entryAt[i] + 8, size);
    if (v2) set32(out, entryAt[i] + 12, stored);
  }
  // Added in 64 bits, so a negative delta can shorten the total.
  set32(out, 4, static_cast<uint32_t>(static_cast<int64_t>(out.size()) + options.totalLengthDelta));
  return out;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose runs even after a short write, and its result also reports bytes that failed on the
  // final flush.
  return std::fclose(f) == 0 && ok;
}

}  // namespace srftool
