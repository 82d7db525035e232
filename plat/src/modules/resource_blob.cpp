/*
 * Checks a byte vector against the blob layout and turns it into entries that can be searched by
 * type and id or name. The bytes move into the blob before any entry is built, because entries
 * point into that buffer and moving the blob leaves it in place. One bad entry rejects the whole
 * blob, so find can compare names without checking bounds again.
 */
#include "modules/resource_blob.h"

#include <cstring>

#include "common/ascii_case.h"

namespace plat::detail {
namespace {

uint32_t read32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// Subtracts rather than adds, so huge values cannot wrap. With total 100, offset 90 and size 20,
// 20 <= 10 fails.
bool fits(uint64_t offset, uint64_t size, uint64_t total) { return offset <= total && size <= total - offset; }

// A NUL-terminated name of 1 to 63 characters at offset; empty when it is not one.
std::string_view nameAt(const uint8_t* base, uint64_t size, uint32_t offset) {
  if (offset >= size) return {};
  const size_t room = static_cast<size_t>(size - offset);
  const auto* start = reinterpret_cast<const char*>(base + offset);
  // Looks at 64 bytes at most: 63 characters and the terminator. A length equal to the room left
  // means the blob ended before a NUL.
  const size_t length = strnlen(start, room < kMaxResourceTypeName + 1 ? room : kMaxResourceTypeName + 1);
  if (length == 0 || length > kMaxResourceTypeName || length == room) return {};
  return std::string_view(start, length);
}

}  // namespace

std::optional<ResourceBlob> ResourceBlob::parse(std::vector<uint8_t> bytes) {
  if (bytes.size() < kResourceBlobHeaderSize || std::memcmp(bytes.data(), kResourceBlobMagic, 8) != 0)
    return std::nullopt;
  const uint32_t count = read32(bytes.data() + 8);
  const uint32_t declaredSize = read32(bytes.data() + 12);
  // Bytes after the declared size are tolerated, but no offset may reach them.
  if (declaredSize < kResourceBlobHeaderSize || declaredSize > bytes.size()) return std::nullopt;
  const uint64_t size = declaredSize;
  // Bounds the count before reserve and the loop use it: a 48-byte blob has room for (48 - 16) /
  // 16 = 2 entries.
  if (count > (size - kResourceBlobHeaderSize) / kResourceBlobEntrySize) return std::nullopt;

  ResourceBlob blob;
  blob.bytes_ = std::move(bytes);
  blob.entries_.reserve(count);
  const uint8_t* base = blob.bytes_.data();
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* p = base + kResourceBlobHeaderSize + size_t{i} * kResourceBlobEntrySize;
    const uint32_t typeOffset = read32(p);
    const uint32_t dataOffset = read32(p + 8);
    const uint32_t dataSize = read32(p + 12);
    if (typeOffset >= size || !fits(dataOffset, dataSize, size)) return std::nullopt;
    const std::string_view type = nameAt(base, size, typeOffset);
    if (type.empty()) return std::nullopt;
    const uint32_t id = read32(p + 4);
    std::string_view name;
    // 0x80000040 means a name at offset 64; without the top bit the value is the id itself.
    if (id & kResourceNameFlag) {
      name = nameAt(base, size, id & ~kResourceNameFlag);
      if (name.empty()) return std::nullopt;
    }
    blob.entries_.push_back({type, name.empty() ? id : 0, name, base + dataOffset, dataSize});
  }
  return blob;
}

const ResourceEntry* ResourceBlob::find(std::string_view type, uint32_t id) const {
  // Named entries store id 0, so the name check keeps them from answering a search for number 0.
  for (const auto& entry : entries_)
    if (entry.name.empty() && entry.id == id && equalsIgnoringCase(entry.type, type)) return &entry;
  return nullptr;
}

const ResourceEntry* ResourceBlob::find(std::string_view type, std::string_view name) const {
  for (const auto& entry : entries_)
    if (!entry.name.empty() && equalsIgnoringCase(entry.name, name) && equalsIgnoringCase(entry.type, type)) return &entry;
  return nullptr;
}

}  // namespace plat::detail
