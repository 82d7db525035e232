/*
 * Lays a parsed script out as one run of bytes: a 16-byte header, a table of 16-byte entries, the
 * type and name texts, then the resource data. Numbers are little-endian and offsets count from
 * the start of the blob. The version record, if there is one, first becomes an ordinary resource,
 * so the rest handles it like the others. Offsets are known only as bytes are appended, so the
 * table is reserved early and filled in place.
 */
#include "BlobWriter.h"

#include <cstring>
#include <map>
#include <string>

namespace zevrc {
namespace {

void put16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

// Overwrites four bytes that must already exist; it does not grow the vector.
void set32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// A 16-bit length and no terminator, so the text may have at most 65535 bytes; the parser holds
// names and values to that.
void putText(std::vector<uint8_t>& out, const std::string& text) {
  put16(out, static_cast<uint32_t>(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

std::vector<uint8_t> versionRecordBytes(const VersionRecord& record) {
  std::vector<uint8_t> out = {'Z', 'V', 'R', '1'};
  auto putVersion = [&out](const uint32_t (&parts)[4]) {
    put32(out, (parts[0] << 16) | parts[1]);
    put32(out, (parts[2] << 16) | parts[3]);
  };
  putVersion(record.fileVersion);
  putVersion(record.productVersion);
  put16(out, static_cast<uint32_t>(record.translations.size()));
  for (const auto& [language, codePage] : record.translations) {
    put16(out, language);
    put16(out, codePage);
  }
  put16(out, static_cast<uint32_t>(record.values.size()));
  for (const auto& [name, text] : record.values) {
    putText(out, name);
    putText(out, text);
  }
  return out;
}

}  // namespace

std::vector<uint8_t> writeBlob(const ResourceScript& script) {
  std::vector<Resource> resources = script.resources;
  if (script.hasVersion) resources.push_back({"VERSION", 1, versionRecordBytes(script.version), {}});

  std::vector<uint8_t> out = {'Z', 'E', 'V', 'R', 'E', 'S', 0, 1};
  put32(out, static_cast<uint32_t>(resources.size()));
  put32(out, 0);  // blob size, patched at the end
  const size_t entriesAt = out.size();
  // With two resources the table takes bytes 16 to 47 and the first text starts at 48.
  out.resize(out.size() + resources.size() * 16);

  std::map<std::string, uint32_t> typeOffsets, nameOffsets;
  // Resources of one type share a single NUL-terminated text, found again through its offset.
  auto addText = [&out](std::map<std::string, uint32_t>& offsets, const std::string& text) {
    if (offsets.count(text)) return;
    offsets[text] = static_cast<uint32_t>(out.size());
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
  };
  for (const auto& resource : resources) {
    addText(typeOffsets, resource.type);
    if (!resource.name.empty()) addText(nameOffsets, resource.name);
  }
  for (size_t i = 0; i < resources.size(); ++i) {
    const Resource& resource = resources[i];
    const size_t entry = entriesAt + i * 16;
    set32(out, entry, typeOffsets[resource.type]);
    // A named resource has the name's offset with the top bit set in place of an id.
    set32(out, entry + 4, resource.name.empty() ? resource.id : (0x80000000u | nameOffsets[resource.name]));
    // Must be taken before the data is appended, while the end of the blob is still where this
    // data will start.
    set32(out, entry + 8, static_cast<uint32_t>(out.size()));
    set32(out, entry + 12, static_cast<uint32_t>(resource.data.size()));
    out.insert(out.end(), resource.data.begin(), resource.data.end());
  }
  set32(out, 12, static_cast<uint32_t>(out.size()));
  return out;
}

}  // namespace zevrc
