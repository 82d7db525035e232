#pragma once
// What plat keeps for each loaded module (and for the program).

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "modules/resource_blob.h"
#include "plat/module.h"

struct link_map;

namespace plat::detail {

struct ModuleRecord {
  uintptr_t handleValue = 0;  // 0 for the program
  void* library = nullptr;    // from dlopen; null for a data-only resource file
  const link_map* map = nullptr;
  std::string path;  // absolute, "/" separators
  int references = 0;
  const ModuleExportTable* table = nullptr;

  // Read from the file on first use, kept while the record lives.
  std::once_flag resourcesRead;
  std::optional<ResourceBlob> resources;
};

// The record of a live handle (null: the program), or null for an invalid one.
// The record stays usable while the caller holds the pointer.
std::shared_ptr<ModuleRecord> findModuleRecord(HMODULE module);

// The module's resources, read on first use; null when it has none or they are damaged.
const ResourceBlob* moduleResources(ModuleRecord& record);

// Reads the resource blob of any file; nullopt when it has none or it is damaged.
std::optional<ResourceBlob> readResourceBlob(const std::string& path);

// Reads a data-only resource file (the blob itself); nullopt, with the reason
// in *error, when it is missing, too large or damaged.
std::optional<ResourceBlob> readResourceFile(const std::string& path, std::string* error);

}  // namespace plat::detail
