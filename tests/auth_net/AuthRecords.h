/*
 * Builds and reads the flat byte buffers that the tests pass to the entry points. Each builder
 * zero-fills a record, stores its total size at offset 0 and then writes fields at fixed offsets,
 * so unwritten fields read as zero or empty text. Nothing here checks bounds: offsets and text
 * lengths must fit the record.
 */
#pragma once
// Builders of the entry points' records, laid out by byte offset.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace authnettest {

inline void put32(std::vector<uint8_t>& r, size_t at, uint32_t v) { std::memcpy(r.data() + at, &v, 4); }
inline uint32_t get32(const std::vector<uint8_t>& r, size_t at) {
  uint32_t v;
  std::memcpy(&v, r.data() + at, 4);
  return v;
}
// Writes each unit low byte first and adds no terminator; the zero-filled record supplies it, so a
// text must be shorter than its field.
inline void putText(std::vector<uint8_t>& r, size_t at, const std::u16string& t) {
  for (size_t i = 0; i < t.size(); ++i) {
    r[at + 2 * i] = uint8_t(t[i]);
    r[at + 2 * i + 1] = uint8_t(t[i] >> 8);
  }
}
inline std::u16string getText(const std::vector<uint8_t>& r, size_t at, size_t units) {
  std::u16string t;
  for (size_t i = 0; i < units; ++i) {
    const char16_t u = char16_t(r[at + 2 * i] | (r[at + 2 * i + 1] << 8));
    if (!u) break;
    t.push_back(u);
  }
  return t;
}

inline std::vector<uint8_t> initRecord(const std::string& module, uint32_t first, uint32_t retry, uint32_t wait) {
  std::vector<uint8_t> r(272, 0);
  put32(r, 0, 272);
  // The cap of 255 bytes ends the copy at offset 258 at the latest, leaving byte 259 zero before
  // the number at 260.
  std::memcpy(r.data() + 4, module.data(), std::min(module.size(), size_t(255)));
  put32(r, 260, first);
  put32(r, 264, retry);
  put32(r, 268, wait);
  return r;
}

inline std::vector<uint8_t> loginRequest(const std::u16string& member, const std::u16string& password,
                                         const std::u16string& newPassword = u"", uint32_t create = 0,
                                         const std::u16string& community = u"Kestrin") {
  std::vector<uint8_t> r(648, 0);
  put32(r, 0, 648);
  putText(r, 4, member);
  putText(r, 132, password);
  putText(r, 260, community);
  putText(r, 516, newPassword);
  put32(r, 644, create);
  return r;
}

inline std::vector<uint8_t> profileRecord(uint32_t mask) {
  std::vector<uint8_t> r(9736, 0);
  put32(r, 0, 9736);
  put32(r, 4, mask);
  return r;
}

// Field 2 starts at 8 + 1024 = 1032. Nineteen fields of 512 bytes end at 9736, the record's size.
inline size_t fieldOffset(int field) { return 8 + 512 * size_t(field); }

}  // namespace authnettest
