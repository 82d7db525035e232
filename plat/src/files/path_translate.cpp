/*
 * Turns a path that may have a drive letter, backslashes or differing case into a native one. It
 * picks a base (the drive root, / or nothing), splits the rest into components and first tries
 * them as given. Only if that fails does it look names up without regard to case, starting after
 * the longest leading part that exists. Names that are not found are kept as given, so the result
 * can also serve to create a file.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <span>
#include <vector>

#include "files/case_lookup.h"
#include "plat/path.h"

namespace plat {
namespace {

bool isDriveLetter(std::string_view path) {
  if (path.size() < 2 || path[1] != ':') return false;
  const char c = path[0];
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::vector<std::string_view> splitComponents(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t at = 0;
  while (at <= path.size()) {
    size_t end = path.find('/', at);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(at, end - at);
    if (!part.empty() && part != ".") parts.push_back(part);
    at = end + 1;
  }
  return parts;
}

void appendComponent(std::string& path, std::string_view part) {
  if (!path.empty() && path.back() != '/') path += '/';
  path += part;
}

}  // namespace

std::string toNativePath(std::string_view systemPath) {
  if (systemPath.empty()) return {};
  std::string slashed(systemPath);
  for (char& c : slashed) {
    if (c == '\\') c = '/';
  }
  std::string_view rest = slashed;
  std::string base;
  if (isDriveLetter(rest)) {
    base = driveRoot();
    // The letter itself is dropped, so C:\a and D:\a map to the same file, and C:a is taken from
    // the drive root too.
    rest.remove_prefix(2);
  } else if (rest.front() == '/') {
    base = "/";
  }
  // Splitting loses a final separator, so it is noted here; the size test covers a bare C:, which
  // leaves rest empty.
  const bool trailingSeparator = rest.size() > 0 && rest.back() == '/';
  const std::vector<std::string_view> parts = splitComponents(rest);

  // Fast path: the path exists exactly as given, which is also the preferred match.
  std::string exact = base;
  for (const std::string_view part : parts) appendComponent(exact, part);
  struct stat st {};
  bool resolved = !exact.empty() && lstat(exact.c_str(), &st) == 0;

  std::string result;
  if (resolved) {
    result = exact;
  } else {
    // The longest leading part that exists exactly as given is taken as it
    // is (a lookup would find those very names first): only what follows it
    // is looked up folder by folder.
    size_t known = parts.empty() ? 0 : parts.size() - 1;
    // For /data/saves/one.txt where /data/Saves/One.txt exists, /data/saves fails and /data is
    // found, so known is 1 and only the last two names are looked up.
    for (; known > 0; --known) {
      result = base;
      for (size_t i = 0; i < known; ++i) appendComponent(result, parts[i]);
      if (lstat(result.c_str(), &st) == 0) break;
    }
    // When no prefix exists, result may still hold the last one that failed.
    if (known == 0) result = base;
    bool missing = false;
    for (const std::string_view part : std::span(parts).subspan(known)) {
      if (!missing && part != "..") {
        const std::string folder = result.empty() ? std::string(".") : result;
        const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        std::optional<std::string> found;
        if (dirFd >= 0) {
          found = findEntryIgnoringCase(dirFd, part);
          close(dirFd);
        }
        if (found) {
          appendComponent(result, *found);
          continue;
        }
        missing = true;
      }
      appendComponent(result, part);
    }
  }
  if (result.empty()) result = ".";
  if (trailingSeparator && result.back() != '/') result += '/';
  return result;
}

}  // namespace plat
