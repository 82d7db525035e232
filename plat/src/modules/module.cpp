/*
 * Keeps the registry of loaded modules and resource files behind HMODULE values, which are counter
 * numbers rather than addresses. loadModule opens a library, enters its record under both handle
 * and link_map, and runs its entry procedure; freeModule runs the entry again, removes the record
 * and closes the library once the last reference goes. The query functions go from a handle, path
 * or address to the record, and a null handle stands for the program itself. Where both locks are
 * needed, loaderLock is taken before the registry lock.
 */
#include "plat/module.h"

#include <dlfcn.h>
#include <link.h>
#include <limits.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "common/ascii_case.h"
#include "modules/module_path.h"
#include "modules/module_record.h"
#include "plat/path.h"
#include "plat/resource.h"
#include "plat/trace.h"
#include "windows/window_classes_of_module.h"

namespace plat {
namespace {

// A library without this symbol still loads, but it has no entry procedure to run and no exports
// to find.
constexpr const char* kTableSymbol = "zev_module_exports";
constexpr uint32_t kMaxExportEntries = 65535;

struct Registry {
  // Guards the maps; never held while a module's code runs.
  std::mutex lock;
  std::unordered_map<uintptr_t, std::shared_ptr<detail::ModuleRecord>> byHandle;
  // Holds only libraries entered by loadModule. Resource files have no link_map, and the program's
  // record is in neither map.
  std::unordered_map<const link_map*, uintptr_t> byMap;
  // Handles go up by 4 (0x40000, 0x40004) and are not reused after a free, so a stale handle finds
  // no record instead of a newer module.
  uintptr_t nextHandle = 0x40000;
  std::shared_ptr<detail::ModuleRecord> program;
};

Registry& registry() {
  static Registry instance;
  return instance;
}

// Serialises loads and frees, so an entry procedure sees a finished record;
// recursive because an entry procedure may load or free other modules.
std::recursive_mutex& loaderLock() {
  static std::recursive_mutex lock;
  return lock;
}

const link_map* linkMapOf(void* library) {
  link_map* map = nullptr;
  if (!library || dlinfo(library, RTLD_DI_LINKMAP, &map) != 0) return nullptr;
  return map;
}

// The module's own export table: the symbol must lie in that module, not in
// one of the libraries it depends on.
const ModuleExportTable* exportTableOf(void* library, const link_map* map) {
  dlerror();
  void* symbol = dlsym(library, kTableSymbol);
  if (!symbol) return nullptr;
  Dl_info info{};
  link_map* owner = nullptr;
  // dlsym also searches the libraries this one depends on, so the address is traced back to its
  // owner and compared.
  if (!dladdr1(symbol, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) || owner != map) return nullptr;
  const auto* table = static_cast<const ModuleExportTable*>(symbol);
  // Past this test a non-zero count guarantees an entries array, which the lookup loops rely on. A
  // damaged table does not stop the load; the module just counts as having none.
  if (table->magic != kModuleExportTableMagic || table->count > kMaxExportEntries ||
      (table->count > 0 && table->entries == nullptr)) {
    debugTracef("plat: module %s has a damaged export table", map && map->l_name ? map->l_name : "?");
    return nullptr;
  }
  return table;
}

std::shared_ptr<detail::ModuleRecord> programRecord() {
  auto& r = registry();
  // This lock is not recursive, so no caller may hold it already. Holding it here makes the
  // program's record only once.
  std::lock_guard guard(r.lock);
  if (!r.program) {
    auto record = std::make_shared<detail::ModuleRecord>();
    record->library = dlopen(nullptr, RTLD_NOW);
    record->map = linkMapOf(record->library);
    record->path = programPath();
    record->references = 1;
    record->table = exportTableOf(record->library, record->map);
    r.program = record;
  }
  return r.program;
}

const ModuleExportTable* tableOf(HMODULE module) {
  auto record = detail::findModuleRecord(module);
  return record ? record->table : nullptr;
}

// Runs a module's entry procedure; an exception escaping it counts as a
// refusal instead of crossing into the loader's caller.
bool callEntry(ModuleEntryProc entry, HMODULE module, DWORD reason) {
  try {
    return entry(module, reason) != 0;
  } catch (...) {
    debugTracef("plat: the entry procedure of a module raised an exception (reason %u)", reason);
    return false;
  }
}

void fail(std::string* error, const std::string& text) {
  debugTracef("plat: %s", text.c_str());
  if (error) *error = text;
}

}  // namespace

namespace detail {

std::shared_ptr<ModuleRecord> findModuleRecord(HMODULE module) {
  // The null case must be settled before the lock below is taken, because programRecord takes the
  // same one.
  if (module == nullptr) return programRecord();
  auto& r = registry();
  std::lock_guard guard(r.lock);
  auto found = r.byHandle.find(reinterpret_cast<uintptr_t>(module));
  return found == r.byHandle.end() ? nullptr : found->second;
}

}  // namespace detail

HMODULE loadModule(std::string_view name, std::string* error) {
  const std::string path = detail::resolveModuleFile(name);
  if (path.empty()) {
    fail(error, "module not found: " + std::string(name));
    return nullptr;
  }
  std::lock_guard loading(loaderLock());
  // RTLD_NOW makes a missing symbol fail here rather than at a later call, and RTLD_LOCAL keeps
  // the module's symbols from serving libraries loaded afterwards.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* reason = dlerror();
    fail(error, "module " + path + " cannot be loaded: " + (reason ? reason : "?"));
    return nullptr;
  }
  const link_map* map = linkMapOf(library);
  auto& r = registry();
  std::shared_ptr<detail::ModuleRecord> record;
  {
    std::lock_guard guard(r.lock);
    // The loader gives the same link_map for a library that is already open, even under another
    // path. The caller then gets the existing handle, and the entry procedure does not run again.
    if (auto known = r.byMap.find(map); known != r.byMap.end()) {
      auto& existing = r.byHandle.at(known->second);
      ++existing->references;
      // dlopen counted a reference of its own; one per record is enough.
      dlclose(library);
      return reinterpret_cast<HMODULE>(existing->handleValue);
    }
    record = std::make_shared<detail::ModuleRecord>();
    record->handleValue = r.nextHandle;
    r.nextHandle += 4;
    record->library = library;
    record->map = map;
    record->path = path;
    record->references = 1;
    record->table = exportTableOf(library, map);
    // The record is entered before the entry procedure runs, so that code can already look itself
    // up by handle or address.
    r.byHandle.emplace(record->handleValue, record);
    r.byMap.emplace(map, record->handleValue);
  }
  // Resources are read now, so they come from the file that was loaded even
  // if an update replaces it on disk later.
  detail::moduleResources(*record);
  auto handle = reinterpret_cast<HMODULE>(record->handleValue);
  // Called without the registry lock, since the entry procedure may call back into these
  // functions. A module without one counts as started.
  if (record->table && record->table->entry && !callEntry(record->table->entry, handle, DLL_PROCESS_ATTACH)) {
    {
      // A refused module is taken out of both maps before it is closed, and gets no
      // DLL_PROCESS_DETACH call.
      std::lock_guard guard(r.lock);
      r.byHandle.erase(record->handleValue);
      r.byMap.erase(map);
    }
    dlclose(library);
    fail(error, "module " + path + " refused to start");
    return nullptr;
  }
  return handle;
}

HMODULE loadResourceFile(std::string_view name, std::string* error) {
  const std::string path = toNativePath(name);
  std::optional<detail::ResourceBlob> blob = detail::readResourceFile(path, error);
  if (!blob) return nullptr;
  auto record = std::make_shared<detail::ModuleRecord>();
  char real[PATH_MAX];
  record->path = realpath(path.c_str(), real) ? std::string(real) : path;
  record->references = 1;
  // Using up the once flag here means a later call_once on it runs nothing, so the resources just
  // read stay in place.
  std::call_once(record->resourcesRead, [&] { record->resources = std::move(blob); });
  auto& r = registry();
  std::lock_guard guard(r.lock);
  record->handleValue = r.nextHandle;
  r.nextHandle += 4;
  // Each call makes a new record and handle, even for a file that is already loaded, and byMap
  // gets no entry.
  r.byHandle.emplace(record->handleValue, record);
  return reinterpret_cast<HMODULE>(record->handleValue);
}

bool freeModule(HMODULE module) {
  if (module == nullptr) return false;
  std::lock_guard loading(loaderLock());
  auto& r = registry();
  std::shared_ptr<detail::ModuleRecord> record;
  {
    std::lock_guard guard(r.lock);
    auto found = r.byHandle.find(reinterpret_cast<uintptr_t>(module));
    if (found == r.byHandle.end()) return false;
    // Only the call that brings the count to zero goes on; earlier ones just give back their
    // reference.
    if (--found->second->references > 0) return true;
    record = found->second;
    // A resource file has no code: nothing to tell or unload.
    if (!record->library) {
      r.byHandle.erase(found);
      return true;
    }
  }
  // The registry lock is released by now, but the record is still in the maps, so the entry
  // procedure can use its own handle while shutting down.
  if (record->table && record->table->entry) callEntry(record->table->entry, module, DLL_PROCESS_DETACH);
  detail::forgetClassesOfModule(record->map);
  {
    // The map entry must go before dlclose, which may free the link_map; a later library could get
    // the same address and be mistaken for this one.
    std::lock_guard guard(r.lock);
    r.byHandle.erase(record->handleValue);
    r.byMap.erase(record->map);
  }
  // Other holders of the record may outlive the module. The table lies in the library's memory, so
  // it is cleared before that memory is unmapped.
  record->table = nullptr;
  dlclose(record->library);
  record->library = nullptr;
  return true;
}

FARPROC getProcAddress(HMODULE module, const char* name) {
  if (!name || !*name) return nullptr;
  const ModuleExportTable* table = tableOf(module);
  if (!table) return nullptr;
  const std::string_view wanted(name);
  for (uint32_t i = 0; i < table->count; ++i) {
    const ModuleExport& entry = table->entries[i];
    // Either spelling matches, with regard to case, and the first matching entry wins. A null
    // module searches the program's own table.
    if ((entry.name && wanted == entry.name) || (entry.decoratedName && wanted == entry.decoratedName))
      return entry.function;
  }
  return nullptr;
}

FARPROC getProcAddressByOrdinal(HMODULE module, uint32_t ordinal) {
  // The ordinal is compared with the number stored in each entry, not with its position in the
  // table, and 0 is refused outright.
  if (ordinal == 0) return nullptr;
  const ModuleExportTable* table = tableOf(module);
  if (!table) return nullptr;
  for (uint32_t i = 0; i < table->count; ++i)
    if (table->entries[i].ordinal == ordinal) return table->entries[i].function;
  return nullptr;
}

HMODULE moduleHandle(std::string_view name) {
  if (name.empty()) return nullptr;
  const std::string path = detail::resolveModuleFile(name);
  if (path.empty()) return nullptr;
  char real[PATH_MAX];
  // Both sides go through realpath, so a symbolic link and its target count as the same module. A
  // path that no longer resolves is compared as it stands.
  const std::string wanted = realpath(path.c_str(), real) ? std::string(real) : path;
  auto& r = registry();
  std::lock_guard guard(r.lock);
  for (const auto& [value, record] : r.byHandle) {
    const std::string known = realpath(record->path.c_str(), real) ? std::string(real) : record->path;
    // No reference is added, so the handle is good only as long as someone else keeps the module
    // loaded.
    if (known == wanted) return reinterpret_cast<HMODULE>(value);
  }
  return nullptr;
}

bool moduleIsLoaded(HMODULE module) { return module == nullptr || detail::findModuleRecord(module) != nullptr; }

HMODULE moduleFromAddress(const void* address) {
  Dl_info info{};
  link_map* owner = nullptr;
  if (!address || !dladdr1(address, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP)) return nullptr;
  auto& r = registry();
  std::lock_guard guard(r.lock);
  auto found = r.byMap.find(owner);
  // An address in the program, or in a library that loadModule did not open, gives null.
  return found == r.byMap.end() ? nullptr : reinterpret_cast<HMODULE>(found->second);
}

std::string fileNameOfAddress(const void* address) {
  Dl_info info{};
  link_map* owner = nullptr;
  if (!address || !dladdr1(address, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP)) return {};
  // The program is reported under the name it was started by (or none), so
  // its path comes from the system instead.
  if (owner == programRecord()->map) return programPath();
  char real[PATH_MAX];
  // A file that has since been removed no longer resolves, and the result is then empty.
  if (info.dli_fname && *info.dli_fname && realpath(info.dli_fname, real)) return real;
  return {};
}

std::string moduleFileName(HMODULE module) {
  auto record = detail::findModuleRecord(module);
  // A null module gives the program's path, and an unknown handle gives an empty string.
  return record ? record->path : std::string();
}

std::string resolveModulePath(std::string_view name) { return detail::resolveModuleFile(name); }

}  // namespace plat
