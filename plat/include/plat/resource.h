#pragma once
// Resources of a module: string tables, dialog templates, icons, cursors,
// bitmaps, accelerator tables, raw data by type and by number or name,
// version records.
//
// A module's resources come from a resource script compiled at build time by
// tools/rc (zev_add_resources in cmake/ZevResources.cmake) into a blob kept in
// the module file's ELF section ".zevres". plat reads that section from the
// file on disk (bounded and validated: a damaged file gives "no resources",
// never a read out of bounds) when loadModule loads the module (for the
// program: on first use), and keeps it while the module stays loaded.
//
// Modules: a null HMODULE means the program. The name forms take a module
// named like loadModule's argument; an empty name, or one that is not loaded,
// means the program. Texts are bytes as the script gave them (Windows-1252).
// Thread-safe.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "plat/types.h"

namespace plat {

// Resource types by name. Types are compared without regard to case;
// any other name (for example "VKEY") is a type of its own.
inline constexpr const char* RT_STRING = "STRING";
inline constexpr const char* RT_DIALOG = "DIALOG";
inline constexpr const char* RT_RCDATA = "RCDATA";
inline constexpr const char* RT_ICON = "ICON";
inline constexpr const char* RT_CURSOR = "CURSOR";
inline constexpr const char* RT_BITMAP = "BITMAP";
inline constexpr const char* RT_VERSION = "VERSION";
inline constexpr const char* RT_ACCELERATOR = "ACCELERATORS";

// Bytes of one resource. Valid while its module stays loaded (for the program:
// for ever); never null-terminated unless the data was.
struct ResourceView {
  const BYTE* data = nullptr;
  size_t size = 0;
  explicit operator bool() const { return data != nullptr; }
  std::string_view text() const { return {reinterpret_cast<const char*>(data), size}; }
};

// Copies string-table text `id` into buffer, cut to size-1 bytes and
// terminated; returns the bytes copied. 0 when missing (buffer then holds "")
// or when size is 0 or buffer null.
int loadString(HMODULE module, UINT id, char* buffer, int size);
int loadString(std::string_view moduleName, UINT id, char* buffer, int size);
// The whole text; empty when missing.
std::string loadString(HMODULE module, UINT id);

// A resource by number or by name. Names are compared without regard to case;
// "#123" names number 123, as the classic convention has it.
class ResourceId {
 public:
  ResourceId(UINT id) : id_(id) {}  // NOLINT: a number converts, as in the classic calls
  ResourceId(const char* name) : ResourceId(std::string_view(name ? name : "")) {}  // NOLINT
  ResourceId(std::string_view name);  // NOLINT
  bool named() const { return !name_.empty(); }
  UINT id() const { return id_; }
  const std::string& name() const { return name_; }

 private:
  UINT id_ = 0;
  std::string name_;
};

// A resource by type and id or name; an empty view when missing.
ResourceView findResource(HMODULE module, std::string_view type, const ResourceId& id);
ResourceView findResource(std::string_view moduleName, std::string_view type, const ResourceId& id);

// True when the module file carries a resource section at all.
bool moduleHasResources(HMODULE module);

// Opens a data-only resource file (a blob as tools/rc writes it, for example
// a translation beside the program) by path, as plat/path.h translates it.
// The handle works with every call that takes a module's resources
// (loadString, findResource, the dialog, icon and cursor calls) and with
// moduleFileName; it has no exports. The file is read and checked whole at
// once: null (with the reason in *error) when it is missing, unreadable,
// larger than 32 MiB or damaged. Release it with freeModule. Opening the same
// file again gives a new handle.
[[nodiscard]] HMODULE loadResourceFile(std::string_view path, std::string* error = nullptr);

}  // namespace plat
