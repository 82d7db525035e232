/*
 * Maps a module name to an absolute path by listing the spellings it may have on disk and taking
 * the first that is a regular file. Both entry points build their list with diskForms and hand it
 * to firstExisting, so list order is search order. Module lookups put a bare name straight into
 * the program folder, while version lookups try it as given first. An empty string means that no
 * candidate exists.
 */
#include "modules/module_path.h"

#include <sys/stat.h>

#include <vector>

#include "common/ascii_case.h"
#include "plat/path.h"

namespace plat::detail {
namespace {

bool isRegularFile(const std::string& path) {
  struct stat info {};
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A drive prefix counts as a location even without a separator, so "c:a.dll" is not joined to the
// program folder.
bool isBareName(std::string_view name) {
  const bool hasDrive = name.size() >= 2 && name[1] == ':';
  return !hasDrive && lastSeparator(name) == std::string_view::npos;
}

std::string absolute(const std::string& path) {
  return !path.empty() && path[0] == '/' ? path : joinPath(currentFolder(), path);
}

// `path` with its last component's ".xxx" replaced (extension "" drops it).
std::string withExtension(std::string_view path, size_t stemLength, std::string_view extension) {
  return std::string(path.substr(0, stemLength)) + std::string(extension);
}

// The forms a name may take on disk: as given, ".dll" as ".so", and ".exe"
// without extension (programs carry none here).
std::vector<std::string> diskForms(std::string_view path, bool keepAsGiven) {
  std::vector<std::string> forms;
  const std::string_view last = fileNamePart(path);
  // Length of the folder part. For "a/b.dll" it is 2, and cutting at 2 + 5 - 4 = 3 leaves "a/b" to
  // take the new extension.
  const size_t stem = path.size() - last.size();
  if (keepAsGiven) forms.emplace_back(path);
  if (endsWithIgnoringCase(last, ".dll")) {
    forms.push_back(withExtension(path, stem + last.size() - 4, ".so"));
  } else if (endsWithIgnoringCase(last, ".exe")) {
    forms.push_back(withExtension(path, stem + last.size() - 4, ""));
  } else if (!last.empty() && last.find('.') == std::string_view::npos) {
    forms.push_back(std::string(path) + ".so");
  }
  return forms;
}

std::string firstExisting(const std::vector<std::string>& candidates) {
  for (const auto& candidate : candidates) {
    const std::string native = toNativePath(candidate);
    if (isRegularFile(native)) return absolute(native);
  }
  return {};
}

}  // namespace

std::string resolveModuleFile(std::string_view name) {
  if (name.empty()) return {};
  const std::string path = isBareName(name) ? joinPath(programFolder(), name) : std::string(name);
  // A file named ".dll" is never loadable here, so the mapped forms come first.
  std::vector<std::string> candidates = diskForms(path, false);
  const std::string_view last = fileNamePart(path);
  // "core" is tried as "core", then "core.so"; "core.dll" is tried only as "core.so".
  if (!endsWithIgnoringCase(last, ".dll")) candidates.insert(candidates.begin(), path);
  return firstExisting(candidates);
}

std::string resolveVersionFile(std::string_view name) {
  if (name.empty()) return {};
  std::vector<std::string> candidates = diskForms(name, true);
  if (isBareName(name)) {
    // A bare "a.dll" gives a.dll, a.so, then the same two in the program folder.
    for (auto& form : diskForms(joinPath(programFolder(), name), true)) candidates.push_back(std::move(form));
  }
  return firstExisting(candidates);
}

}  // namespace plat::detail
