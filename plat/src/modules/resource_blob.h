#pragma once
// The resource blob of a module (section ".zevres", written by tools/rc).
//
// Layout, all numbers little-endian:
//   header, 16 bytes: magic "ZEVRES" 0 1 (8 bytes), entry count (u32),
//                     blob size in bytes, header included (u32)
//   entries, 16 bytes each: type name offset (u32), id (u32),
//                     data offset (u32), data size (u32); a named resource has
//                     0x80000000 | its name's offset in place of the id
//   then type names and resource names (NUL-terminated, at most 63
//   characters each) and the data.
// Offsets count from the start of the blob. tools/rc/README.md documents the
// same layout for the writer.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace plat::detail {

constexpr char kResourceBlobMagic[8] = {'Z', 'E', 'V', 'R', 'E', 'S', 0, 1};
constexpr size_t kResourceBlobHeaderSize = 16;
constexpr size_t kResourceBlobEntrySize = 16;
constexpr size_t kMaxResourceTypeName = 63;

constexpr uint32_t kResourceNameFlag = 0x80000000u;

struct ResourceEntry {
  std::string_view type;
  uint32_t id = 0;          // 0 for a named resource
  std::string_view name;    // empty for a numbered one
  const uint8_t* data = nullptr;
  size_t size = 0;
};

// A validated blob. Owns its bytes; entries point into them.
class ResourceBlob {
 public:
  // Parses and checks every entry; nullopt when anything is out of bounds.
  static std::optional<ResourceBlob> parse(std::vector<uint8_t> bytes);

  ResourceBlob(ResourceBlob&&) = default;
  ResourceBlob& operator=(ResourceBlob&&) = default;

  // The first entry of that type (case ignored) and id, or null.
  const ResourceEntry* find(std::string_view type, uint32_t id) const;
  // The first entry of that type and name (both case ignored), or null.
  const ResourceEntry* find(std::string_view type, std::string_view name) const;
  const std::vector<ResourceEntry>& entries() const { return entries_; }

 private:
  ResourceBlob() = default;
  std::vector<uint8_t> bytes_;
  std::vector<ResourceEntry> entries_;
};

}  // namespace plat::detail
