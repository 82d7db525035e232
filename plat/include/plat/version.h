#pragma once
// Version records of module files: the four-part file and product versions,
// the language/code-page pairs and the string values (ProductName,
// FileDescription, Comments, SpecialBuild ...).
//
// A record is the VERSIONINFO block of a resource script (tools/rc), stored as
// resource type "VERSION" id 1. It is read from a file by path, whether the
// file is loaded or not. "No record" (a readable file without one) and
// "record without that value" are told apart.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plat/types.h"

namespace plat {

struct VersionInfo {
  // Each as two 32-bit halves: most significant = (major << 16) | minor,
  // least significant = (build << 16) | revision.
  DWORD fileVersionMS = 0;
  DWORD fileVersionLS = 0;
  DWORD productVersionMS = 0;
  DWORD productVersionLS = 0;
  // Language and code-page pairs, in script order (default 0x0409, 0x04B0).
  std::vector<std::pair<WORD, WORD>> translations;
  // String values, in script order; names compared without regard to case.
  std::vector<std::pair<std::string, std::string>> values;

  WORD fileMajor() const { return hiWord(fileVersionMS); }
  WORD fileMinor() const { return loWord(fileVersionMS); }
  WORD fileBuild() const { return hiWord(fileVersionLS); }
  WORD fileRevision() const { return loWord(fileVersionLS); }

  // The named string value; nullopt when the record has none of that name.
  std::optional<std::string_view> value(std::string_view name) const;

  // A value by the platform's query path: "\StringFileInfo\040904b0\ProductName"
  // (block = language and code page as eight hex digits, any case; it must be
  // one of the translations). Nullopt when absent or the path is not of that form.
  std::optional<std::string_view> queryValue(std::string_view path) const;
};

enum class VersionStatus {
  Found,           // the file has a record
  NoRecord,        // the file is readable and has no record
  FileUnreadable,  // missing, not a module file, or damaged
};

struct VersionReadResult {
  VersionStatus status = VersionStatus::FileUnreadable;
  VersionInfo info;  // meaningful only with Found
};

// Reads the record of a module file. The path is resolved like a module name
// (plat/module.h: "\" separators, case ignored, ".dll" to ".so"), except that
// a bare name is taken from the current folder first, then beside the program.
[[nodiscard]] VersionReadResult readVersionInfo(std::string_view path);

// The record of a loaded module (null: the program); nullopt when it has none.
std::optional<VersionInfo> moduleVersionInfo(HMODULE module);

}  // namespace plat
