// Damaged and truncated module files: every one is refused (or found without
// a record) and nothing is read out of bounds (the sanitizers watch).
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "module_test_support.h"
#include "plat/version.h"

namespace {

using namespace module_test;
using Bytes = std::vector<uint8_t>;

// A file that cannot be opened gives an empty result, not an error; the size check at the start of
// the test catches that.
Bytes readAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Reads width bytes as a little-endian number, highest byte first: 34 12 gives 0x12, then 0x1234.
// A position past the end throws instead of reading on.
uint64_t get(const Bytes& b, size_t at, int width) {
  uint64_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = (value << 8) | b.at(at + i);
  return value;
}

// The inverse of get(): it overwrites in place and never changes the size. Bits of value above the
// given width are dropped.
void put(Bytes& b, size_t at, int width, uint64_t value) {
  for (int i = 0; i < width; ++i) b.at(at + i) = static_cast<uint8_t>(value >> (8 * i));
}

// Where things sit in the (trusted, freshly built) test module.
struct Layout {
  // Zero stands for not found throughout, which works because the ELF header sits at offset 0; the
  // test checks for it before it uses the offsets.
  size_t sectionHeader = 0;  // of .zevres
  size_t nameInTable = 0;    // file offset of the ".zevres" name
  size_t blob = 0;           // file offset of the section contents
  size_t blobSize = 0;
  size_t versionRecord = 0;  // file offset of "ZVR1"
};

// Walks the 64-bit ELF section table, whose headers are 64 bytes each, and finds .zevres by its
// name in the name table. It trusts the offsets it reads, so it is meant for the undamaged file
// only.
Layout locate(const Bytes& file) {
  Layout layout;
  const uint64_t tableOffset = get(file, 0x28, 8);
  const uint64_t count = get(file, 0x3C, 2);
  const uint64_t namesIndex = get(file, 0x3E, 2);
  const uint64_t names = get(file, tableOffset + namesIndex * 64 + 24, 8);
  for (uint64_t i = 0; i < count; ++i) {
    const size_t header = tableOffset + i * 64;
    // A section header begins with the offset of its name inside the name table, so the two are
    // added to get a file offset.
    const size_t name = names + get(file, header, 4);
    if (std::strcmp(reinterpret_cast<const char*>(&file.at(name)), ".zevres") == 0) {
      layout.sectionHeader = header;
      layout.nameInTable = name;
      layout.blob = get(file, header + 24, 8);
      layout.blobSize = get(file, header + 32, 8);
    }
  }
  // The record is found by its tag, tried at every byte of the section; the last match counts. If
  // the section was not found its size is 0 and the loop does not run.
  for (size_t at = layout.blob; at + 4 <= layout.blob + layout.blobSize; ++at)
    if (std::memcmp(&file.at(at), "ZVR1", 4) == 0) layout.versionRecord = at;
  return layout;
}

TEST(PlatDamagedModuleFiles, AreRefusedWithoutReadingOutOfBounds) {
  const Bytes original = readAll(testModulePath());
  ASSERT_GT(original.size(), 1024u);
  const Layout at = locate(original);
  ASSERT_NE(at.sectionHeader, 0u);
  ASSERT_NE(at.versionRecord, 0u);
  const uint64_t size = original.size();

  using Damage = std::function<void(Bytes&)>;
  // The length is captured by value, as the returned function runs long after this call has ended.
  auto truncateTo = [](size_t length) { return Damage([length](Bytes& b) { b.resize(length); }); };
  auto patch = [](size_t offset, int width, uint64_t value) {
    return Damage([=](Bytes& b) { put(b, offset, width, value); });
  };
  struct Case {
    const char* what;
    Damage damage;
    plat::VersionStatus expected;
  };
  const plat::VersionStatus unreadable = plat::VersionStatus::FileUnreadable;
  // Most values sit just past a limit or are large enough to wrap. A section table at size - 63
  // lacks one byte for a single header; one at 0xFFFFFFFFFFFFFF00 plus four headers of 64 bytes
  // wraps to exactly 0, so a check on the plain sum would pass. NoRecord is expected where the ELF
  // file stays readable but no section is called .zevres: with no section table, or with the
  // name's last letter changed.
  const Case cases[] = {
      {"empty file", truncateTo(0), unreadable},
      {"cut inside the ELF header", truncateTo(40), unreadable},
      {"ELF header only", truncateTo(64), unreadable},
      {"section headers cut", truncateTo(size - 1), unreadable},
      {"section contents cut", truncateTo(at.blob + at.blobSize - 1), unreadable},
      {"32-bit class", patch(4, 1, 1), unreadable},
      {"big-endian data", patch(5, 1, 2), unreadable},
      {"section table far out", patch(0x28, 8, 0xFFFFFFFFFFFFFF00ull), unreadable},
      {"section table just past the end", patch(0x28, 8, size - 63), unreadable},
      {"section entry size wrong", patch(0x3A, 2, 32), unreadable},
      {"too many sections", patch(0x3C, 2, 0xFFFE), unreadable},
      {"name table index out of range", patch(0x3E, 2, 0xFFFE), unreadable},
      {"no section table", patch(0x28, 8, 0), plat::VersionStatus::NoRecord},
      {"section renamed", patch(at.nameInTable + 6, 1, 'z'), plat::VersionStatus::NoRecord},
      {"section size huge", patch(at.sectionHeader + 32, 8, 0x7FFFFFFFFFFFFFFFull), unreadable},
      {"section size past the end", patch(at.sectionHeader + 32, 8, size - at.blob + 1), unreadable},
      {"section offset near the end", patch(at.sectionHeader + 24, 8, size - 4), unreadable},
      {"section without bits", patch(at.sectionHeader + 4, 4, 8), unreadable},
      {"blob magic", patch(at.blob, 1, 'X'), unreadable},
      {"blob entry count huge", patch(at.blob + 8, 4, 0xFFFFFFFF), unreadable},
      {"blob size beyond the section", patch(at.blob + 12, 4, at.blobSize + 1), unreadable},
      {"blob size below its header", patch(at.blob + 12, 4, 15), unreadable},
      {"entry data size huge", patch(at.blob + 16 + 12, 4, 0x7FFFFFFF), unreadable},
      {"entry data offset past the end", patch(at.blob + 16 + 8, 4, at.blobSize), unreadable},
      {"entry type name unterminated", patch(at.blob + 16, 4, at.blobSize - 1), unreadable},
      {"entry type name outside", patch(at.blob + 16, 4, 0xFFFFFFF0), unreadable},
      {"record magic", patch(at.versionRecord + 3, 1, '2'), unreadable},
      {"record translation count huge", patch(at.versionRecord + 20, 2, 0xFFFF), unreadable},
      {"record value count huge", patch(at.versionRecord + 26, 2, 0xFFFF), unreadable},
      {"record value name long", patch(at.versionRecord + 28, 2, 0xFFFF), unreadable},
  };

  TempFolder folder;
  for (const Case& c : cases) {
    // Each case starts from a fresh copy, so damages never add up.
    Bytes damaged = original;
    c.damage(damaged);
    const std::string path = folder.path() + "/damaged.so";
    // The stream is a temporary, closed at the end of this statement, so the whole file is written
    // before it is read below. Truncating matters because every case reuses the path and a shorter
    // file must not keep the tail of the one before.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(damaged.data()), static_cast<std::streamsize>(damaged.size()));
    EXPECT_EQ(plat::readVersionInfo(path).status, c.expected) << c.what;
  }

  // The untouched copy still reads, so each case above failed for its own damage.
  const std::string path = folder.path() + "/intact.so";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(original.data()), static_cast<std::streamsize>(size));
  EXPECT_EQ(plat::readVersionInfo(path).status, plat::VersionStatus::Found);
}

}  // namespace
