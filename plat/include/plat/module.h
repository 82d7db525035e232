#pragma once
// Modules: libraries loaded at run time and the program itself.
//
// Paths: plat hands out module paths as absolute POSIX paths with "/"
// separators (for example "/opt/zev/bin/Zantor.so"). Code that cuts such a
// path at its last backslash must accept "/" as well.
//
// Names given to loadModule are in the system's form and translated as
// plat/path.h does ("\" separators, drive letters, components matched without
// regard to case); a last component ending in ".dll" (any case) maps to the
// ".so" of the same name in the same folder ("ZEVauth.DLL" -> "ZEVauth.so"),
// one without any extension gets ".so", and a bare name (no folder) resolves
// beside the program. Relative names with a folder count from the current
// folder.
//
// Exports: each module exports ONE C symbol, zev_module_exports, pointing to a
// table of entries {plain name or null, decorated name or null, ordinal or 0,
// function}. Lookups go only through that table; a name matches either the
// plain or the decorated name. Deliverables are built with hidden visibility
// (cmake/ZevModules.cmake), so the table is the only symbol they show:
//
//   ZEV_MODULE_EXPORTS(
//       {"ClientDLLstart", nullptr, 0, ClientDLLstart},
//       {nullptr, "?VimboStartup@@YGHXZ", 0, VimboStartup},
//       {nullptr, nullptr, 1, AuthInit})          // by ordinal only
//
// The macro goes once, at namespace scope, in one source file of the module.
// A module that wants its own handle, or work at load and unload, declares an
// entry procedure with ZEV_MODULE_EXPORTS_WITH_ENTRY(entry, ...): it is called
// with DLL_PROCESS_ATTACH after the first load (returning FALSE fails the
// load) and with DLL_PROCESS_DETACH before the last free; an exception
// escaping it counts as FALSE. While the module's static objects are being
// constructed it has no handle yet.
// A program that exports a table links with
// -Wl,--export-dynamic-symbol=zev_module_exports (zev_export_program_table in
// cmake/ZevResources.cmake).
//
// Handles: HMODULE values are checked on every use; a freed handle is
// refused and never reused. A null HMODULE means the program. All calls are
// thread-safe. Loading the same file again returns the same handle and counts
// one more reference; each load needs its free.

#include <cstdint>
#include <string>
#include <string_view>

#include "plat/types.h"

namespace plat {

// A function as the table stores it; cast back to its real type before calling.
using FARPROC = void (*)();

constexpr DWORD DLL_PROCESS_DETACH = 0;
constexpr DWORD DLL_PROCESS_ATTACH = 1;
using ModuleEntryProc = BOOL (*)(HMODULE self, DWORD reason);

struct ModuleExport {
  const char* name = nullptr;           // plain name, or null
  const char* decoratedName = nullptr;  // decorated name, or null
  uint32_t ordinal = 0;                 // 1..65535, or 0 for none
  FARPROC function = nullptr;

  template <typename R, typename... A>
  ModuleExport(const char* plain, const char* decorated, uint32_t number, R (*fn)(A...))
      : name(plain), decoratedName(decorated), ordinal(number), function(reinterpret_cast<FARPROC>(fn)) {}
  template <typename R, typename... A>
  ModuleExport(const char* plain, const char* decorated, uint32_t number, R (*fn)(A..., ...))
      : name(plain), decoratedName(decorated), ordinal(number), function(reinterpret_cast<FARPROC>(fn)) {}
};

constexpr uint32_t kModuleExportTableMagic = 0x5A455854;  // "ZEXT"

struct ModuleExportTable {
  uint32_t magic;
  uint32_t count;
  const ModuleExport* entries;
  ModuleEntryProc entry;
};

// Loads a module by name (see above); null when it cannot be found or loaded
// (the reason goes to the trace sink and to *error when given).
[[nodiscard]] HMODULE loadModule(std::string_view name, std::string* error = nullptr);
// Drops one reference; the last one calls the entry procedure with
// DLL_PROCESS_DETACH and unloads. False for an invalid handle or the program.
bool freeModule(HMODULE module);

// An export by plain or decorated name (exact, case counts); null when missing.
FARPROC getProcAddress(HMODULE module, const char* name);
// An export by ordinal; null when missing or ordinal is 0.
FARPROC getProcAddressByOrdinal(HMODULE module, uint32_t ordinal);

// The handle of an already loaded module named like loadModule's argument
// (null or "" gives the program, which is also null); null when not loaded.
// No reference is counted.
HMODULE moduleHandle(std::string_view name);
bool moduleIsLoaded(HMODULE module);
// The loaded module whose image holds `address` (a module asks for its own
// handle with moduleFromAddress(reinterpret_cast<const void*>(&someFunction))).
// Null for the program or an address outside every loaded module.
HMODULE moduleFromAddress(const void* address);

// The file of whatever loaded object holds `address` (program, module, or a
// library loaded some other way), as an absolute "/" path; "" when none does.
std::string fileNameOfAddress(const void* address);

// The module's file as an absolute "/" path; the program's for null.
// Empty for an invalid handle. (The program's folder: plat/path.h programFolder.)
std::string moduleFileName(HMODULE module);

// The file loadModule(name) would load, or "" when none is found.
std::string resolveModulePath(std::string_view name);

}  // namespace plat

#define ZEV_MODULE_EXPORTS_WITH_ENTRY(entryProc, ...)                                                  \
  namespace {                                                                                         \
  const ::plat::ModuleExport zevModuleExportEntries[] = {__VA_ARGS__};                                \
  }                                                                                                   \
  extern "C" __attribute__((visibility("default"))) const ::plat::ModuleExportTable zev_module_exports; \
  extern "C" __attribute__((visibility("default"))) const ::plat::ModuleExportTable zev_module_exports = { \
      ::plat::kModuleExportTableMagic,                                                                \
      static_cast<uint32_t>(sizeof(zevModuleExportEntries) / sizeof(zevModuleExportEntries[0])),     \
      zevModuleExportEntries, entryProc}

#define ZEV_MODULE_EXPORTS(...) ZEV_MODULE_EXPORTS_WITH_ENTRY(nullptr, __VA_ARGS__)
