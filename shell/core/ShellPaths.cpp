#include "core/ShellPaths.h"

#include <algorithm>

#include "plat/path.h"

namespace shell {

// A name "Srf/Main.srf" below a folder "C:\ZEV\" must cut at its own "/", so
// the later separator of either kind counts, as FileNameOf does.
std::string DirectoryOf(std::string_view path) {
  const size_t at = plat::lastSeparator(path);
  return at == std::string_view::npos ? std::string() : std::string(path.substr(0, at));
}

std::string FileNameOf(std::string_view path) { return std::string(plat::fileNamePart(path)); }

// Only the file name's "." counts: "v1.2\readme" has no extension, so a
// temporary name made from it never gains a folder part.
std::string ExtensionOf(std::string_view path) {
  const std::string_view name = plat::fileNamePart(path);
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1));
}

void ToBackslashes(std::string& text) { std::replace(text.begin(), text.end(), '/', '\\'); }
void ToSlashes(std::string& text) { std::replace(text.begin(), text.end(), '\\', '/'); }

std::string WithTrailingSeparator(std::string_view folder) {
  std::string text(folder);
  if (!text.empty() && text.back() != '\\' && text.back() != '/') text += '/';
  return text;
}

}  // namespace shell
