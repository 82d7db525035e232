// Feeds one input to the resource-section reader three ways: as an ELF file,
// as a bare resource blob, and as a bare version record.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "modules/elf_section_reader.h"
#include "modules/resource_blob.h"
#include "modules/version_record.h"

namespace {

volatile uint32_t sink;

void readBlob(std::vector<uint8_t> bytes) {
  auto blob = plat::detail::ResourceBlob::parse(std::move(bytes));
  if (!blob) return;
  for (const auto& entry : blob->entries()) {
    uint32_t sum = static_cast<uint32_t>(entry.type.size());
    for (size_t i = 0; i < entry.size; ++i) sum += entry.data[i];
    sink = sum;
  }
  if (const auto* version = blob->find("version", plat::detail::kVersionRecordId)) {
    auto info = plat::detail::parseVersionRecord(version->data, version->size);
    if (info) sink = static_cast<uint32_t>(info->queryValue("\\StringFileInfo\\040904b0\\ProductName").has_value());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto section = plat::detail::readElfSectionFromMemory(data, size, ".zevres");
  if (section.status == plat::detail::ElfSectionStatus::Found) readBlob(std::move(section.bytes));
  readBlob(std::vector<uint8_t>(data, data + size));
  if (auto info = plat::detail::parseVersionRecord(data, size)) sink = static_cast<uint32_t>(info->values.size());
  return 0;
}
