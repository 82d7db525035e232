#pragma once
// Finds a named section in an ELF file without trusting any of its offsets.
//
// The file is read through a callback, so the same code serves files on disk
// and bytes in memory (tests, fuzzing). Only 64-bit little-endian files (the
// machine's own) are read; anything else is "not a module file".

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace plat::detail {

// Reads exactly `size` bytes at `offset` into `out`; false when it cannot.
using ByteReader = std::function<bool(uint64_t offset, void* out, size_t size)>;

enum class ElfSectionStatus { Found, NoSection, NotElf, Damaged };

struct ElfSectionResult {
  ElfSectionStatus status = ElfSectionStatus::NotElf;
  std::vector<uint8_t> bytes;  // the section's contents when Found
};

// Largest section this reader loads; a bigger one counts as damaged.
constexpr uint64_t kMaxElfSectionSize = 64u << 20;

// Looks for section `name` in a file of `fileSize` bytes and reads it.
ElfSectionResult readElfSection(const ByteReader& read, uint64_t fileSize, std::string_view name);

// The same over bytes in memory.
ElfSectionResult readElfSectionFromMemory(const uint8_t* data, size_t size, std::string_view name);

// The same over a file on disk (Damaged/NotElf also for a file that cannot be opened: NotElf).
ElfSectionResult readElfSectionFromFile(const std::string& path, std::string_view name);

}  // namespace plat::detail
