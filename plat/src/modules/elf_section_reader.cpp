#include "modules/elf_section_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace plat::detail {
namespace {

constexpr size_t kElfHeaderSize = 64;
constexpr size_t kSectionHeaderSize = 64;
// This and the next limit bound what a false header can make the reader allocate: 4 MB of section
// headers and 16 MB of names.
constexpr uint32_t kMaxSections = 1u << 16;
constexpr uint64_t kMaxNameTableSize = 16u << 20;
// Such a section takes up no space in the file, so its offset and size must not be used for
// reading.
constexpr uint32_t SHT_NOBITS = 8;
constexpr uint16_t SHN_XINDEX = 0xFFFF;

uint16_t read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t read32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
uint64_t read64(const uint8_t* p) { return static_cast<uint64_t>(read32(p)) | (static_cast<uint64_t>(read32(p + 4)) << 32); }

// True when [offset, offset + size) lies inside the file (overflow-safe).
bool fits(uint64_t offset, uint64_t size, uint64_t fileSize) { return offset <= fileSize && size <= fileSize - offset; }

struct Section {
  uint32_t name;
  uint32_t type;
  uint64_t offset;
  uint64_t size;
  uint32_t link;
};

// The index must lie within the loaded table. The flags and address at bytes 8 to 23 of the entry
// are skipped.
Section sectionAt(const std::vector<uint8_t>& table, size_t index) {
  const uint8_t* p = table.data() + index * kSectionHeaderSize;
  return {read32(p), read32(p + 4), read64(p + 24), read64(p + 32), read32(p + 40)};
}

bool readBytes(const ByteReader& read, uint64_t fileSize, uint64_t offset, uint64_t size, std::vector<uint8_t>& out) {
  // This test must come before the resize, or a false size could ask for a huge amount of memory.
  if (!fits(offset, size, fileSize)) return false;
  out.resize(static_cast<size_t>(size));
  return size == 0 || read(offset, out.data(), static_cast<size_t>(size));
}

}  // namespace

ElfSectionResult readElfSection(const ByteReader& read, uint64_t fileSize, std::string_view name) {
  ElfSectionResult result;
  uint8_t header[kElfHeaderSize];
  if (fileSize < kElfHeaderSize || !read(0, header, sizeof header)) return result;
  if (std::memcmp(header, "\x7f" "ELF", 4) != 0 || header[4] != 2 /* 64-bit */ || header[5] != 1 /* LSB */ ||
      header[6] != 1 /* current version */)
    return result;

  result.status = ElfSectionStatus::Damaged;
  const uint64_t tableOffset = read64(header + 0x28);
  const uint16_t entrySize = read16(header + 0x3A);
  uint32_t count = read16(header + 0x3C);
  uint32_t nameIndex = read16(header + 0x3E);
  if (tableOffset == 0) {
    result.status = ElfSectionStatus::NoSection;  // a file without section headers
    return result;
  }
  // sectionAt steps by a fixed 64 bytes, so any other entry size would misplace every header after
  // the first.
  if (entrySize != kSectionHeaderSize) return result;

  // Very large files keep the real count and name-table index in section 0.
  std::vector<uint8_t> table;
  if (count == 0 || nameIndex == SHN_XINDEX) {
    if (!readBytes(read, fileSize, tableOffset, kSectionHeaderSize, table)) return result;
    const Section first = sectionAt(table, 0);
    if (count == 0) {
      if (first.size == 0 || first.size > kMaxSections) return result;
      count = static_cast<uint32_t>(first.size);
    }
    if (nameIndex == SHN_XINDEX) nameIndex = first.link;
  }
  // Checked after the values from section 0 are in place, so both ways of storing them meet the
  // same limits.
  if (count > kMaxSections || nameIndex >= count) return result;
  if (!readBytes(read, fileSize, tableOffset, uint64_t{count} * kSectionHeaderSize, table)) return result;

  const Section names = sectionAt(table, nameIndex);
  if (names.type == SHT_NOBITS || names.size > kMaxNameTableSize) return result;
  std::vector<uint8_t> nameTable;
  if (!readBytes(read, fileSize, names.offset, names.size, nameTable)) return result;

  for (uint32_t i = 0; i < count; ++i) {
    const Section section = sectionAt(table, i);
    if (section.name >= nameTable.size()) continue;
    const char* start = reinterpret_cast<const char*>(nameTable.data()) + section.name;
    const size_t room = nameTable.size() - section.name;
    const size_t length = strnlen(start, room);
    // A name must end inside the table: at offset 5 of a 9-byte table there is room for 4 bytes,
    // and a length of 4 means no terminator was found.
    if (length == room || std::string_view(start, length) != name) continue;
    // The first section with the name decides the result; a later one of the same name is not
    // tried.
    if (section.type == SHT_NOBITS || section.size > kMaxElfSectionSize) return result;
    if (!readBytes(read, fileSize, section.offset, section.size, result.bytes)) return result;
    result.status = ElfSectionStatus::Found;
    return result;
  }
  result.status = ElfSectionStatus::NoSection;
  return result;
}

ElfSectionResult readElfSectionFromMemory(const uint8_t* data, size_t size, std::string_view name) {
  auto read = [data, size](uint64_t offset, void* out, size_t n) {
    if (!fits(offset, n, size)) return false;
    if (n) std::memcpy(out, data + offset, n);
    return true;
  };
  return readElfSection(read, size, name);
}

ElfSectionResult readElfSectionFromFile(const std::string& path, std::string_view name) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  struct stat info {};
  ElfSectionResult result;
  // Only a regular file has a size to check offsets against; anything else stays NotElf.
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    const uint64_t fileSize = static_cast<uint64_t>(info.st_size);
    auto read = [fd, fileSize](uint64_t offset, void* out, size_t n) {
      if (!fits(offset, n, fileSize)) return false;
      auto* cursor = static_cast<uint8_t*>(out);
      // pread may return fewer bytes than asked, so the loop goes on until the whole range is
      // read. It takes its own offset and leaves the descriptor's position alone.
      while (n > 0) {
        // A file shortened under us gives a short read, which fails the section.
        const ssize_t got = pread(fd, cursor, n, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        cursor += got;
        offset += static_cast<uint64_t>(got);
        n -= static_cast<size_t>(got);
      }
      return true;
    };
    result = readElfSection(read, fileSize, name);
  }
  close(fd);
  return result;
}

}  // namespace plat::detail
