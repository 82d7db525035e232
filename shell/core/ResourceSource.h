#pragma once
// Where the shell's texts (and, with plat's dialog templates, its dialogs)
// come from: the program's own resources, or a data-only resource file of a
// translation beside the program. A translation is never code: it is a
// resource file in the resource compiler's data form, read as data.
//
// The file is read by plat (loadResourceFile) as data; the opener is a
// seam that a test may set (to serve files from elsewhere), and the default
// is OpenResourceFileData.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "plat/types.h"

namespace shell {

class ResourceSource {
 public:
  virtual ~ResourceSource() = default;
  // String-table text id; nullopt when the source has none.
  virtual std::optional<std::string> String(plat::UINT id) const = 0;
  // The handle plat's dialog, icon and cursor calls take for this source's
  // resources while it lives; null when it has none of its own (the
  // program's resources are reached with the null handle anyway).
  virtual plat::HMODULE Module() const { return nullptr; }
};

// The program's own resources (plat's resources of the program module).
std::unique_ptr<ResourceSource> ProgramResources();

// Opens a data-only resource file; null when it is missing, unreadable or
// not a valid resource file. Called with the file's full path.
using ResourceFileOpener = std::function<std::unique_ptr<ResourceSource>(const std::string& path)>;

// The default opener: the file read by plat as a data-only resource file;
// null (and a trace line) when it is missing or damaged.
std::unique_ptr<ResourceSource> OpenResourceFileData(const std::string& path);

// Installs an opener (empty: the default) and returns the previous one.
// Thread-safe; takes effect at the next LanguageResources::Reload.
ResourceFileOpener SetResourceFileOpener(ResourceFileOpener opener);
std::unique_ptr<ResourceSource> OpenResourceFile(const std::string& path);

}  // namespace shell
