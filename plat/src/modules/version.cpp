/*
 * Gets version information by two routes: from a file found by name, or from a module that is
 * already loaded. The file route reads and parses the section afresh on each call, while the
 * module route uses the blob kept in the module's record. Both then look up the same version entry
 * and decode it with parseVersionRecord.
 */
#include "plat/version.h"

#include "modules/elf_section_reader.h"
#include "modules/module_path.h"
#include "modules/module_record.h"
#include "modules/version_record.h"
#include "plat/resource.h"

namespace plat {

VersionReadResult readVersionInfo(std::string_view path) {
  VersionReadResult result;
  const std::string file = detail::resolveVersionFile(path);
  if (file.empty()) return result;
  detail::ElfSectionResult section = detail::readElfSectionFromFile(file, ".zevres");
  // A file without the section has no record, which is reported apart from a missing or damaged
  // file; those return the result with its initial status.
  if (section.status == detail::ElfSectionStatus::NoSection) {
    result.status = VersionStatus::NoRecord;
    return result;
  }
  if (section.status != detail::ElfSectionStatus::Found) return result;
  auto blob = detail::ResourceBlob::parse(std::move(section.bytes));
  if (!blob) return result;
  const detail::ResourceEntry* entry = blob->find(RT_VERSION, detail::kVersionRecordId);
  if (!entry) {
    result.status = VersionStatus::NoRecord;
    return result;
  }
  auto info = detail::parseVersionRecord(entry->data, entry->size);
  if (!info) return result;
  result.status = VersionStatus::Found;
  result.info = std::move(*info);
  return result;
}

std::optional<VersionInfo> moduleVersionInfo(HMODULE module) {
  auto record = detail::findModuleRecord(module);
  if (!record) return std::nullopt;
  const detail::ResourceBlob* blob = detail::moduleResources(*record);
  if (!blob) return std::nullopt;
  const detail::ResourceEntry* entry = blob->find(RT_VERSION, detail::kVersionRecordId);
  // Only the blob is kept between calls; the record is decoded anew each time. A missing and a
  // damaged record both give nullopt.
  return entry ? detail::parseVersionRecord(entry->data, entry->size) : std::nullopt;
}

}  // namespace plat
