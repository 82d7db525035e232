#include "modules/resource_blob.h"

#include <cstring>

#include "common/ascii_case.h"

namespace plat::detail {
namespace {

uint32_t read32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

bool fits(uint64_t offset, uint64_t size, uint64_t total) { return offset <= total && size <= total - offset; }

}  // namespace

std::optional<ResourceBlob> ResourceBlob::parse(std::vector<uint8_t> bytes) {
  if (bytes.size() < kResourceBlobHeaderSize || std::memcmp(bytes.data(), kResourceBlobMagic, 8) != 0)
    return std::nullopt;
  const uint32_t count = read32(bytes.data() + 8);
  const uint32_t declaredSize = read32(bytes.data() + 12);
  if (declaredSize < kResourceBlobHeaderSize || declaredSize > bytes.size()) return std::nullopt;
  const uint64_t size = declaredSize;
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
    const size_t room = static_cast<size_t>(size - typeOffset);
    const auto* typeStart = reinterpret_cast<const char*>(base + typeOffset);
    const size_t typeLength = strnlen(typeStart, room < kMaxResourceTypeName + 1 ? room : kMaxResourceTypeName + 1);
    if (typeLength == 0 || typeLength > kMaxResourceTypeName || typeLength == room) return std::nullopt;
    blob.entries_.push_back({std::string_view(typeStart, typeLength), read32(p + 4), base + dataOffset, dataSize});
  }
  return blob;
}

const ResourceEntry* ResourceBlob::find(std::string_view type, uint32_t id) const {
  for (const auto& entry : entries_)
    if (entry.id == id && equalsIgnoringCase(entry.type, type)) return &entry;
  return nullptr;
}

}  // namespace plat::detail
