/*
 * Decides which library a page may name as its game and loads it. The hookparam is cut to its file
 * name, compared with the allowed list without regard to case or a .dll or .so ending, and handed
 * on without its folder.
 */
#include "app/GameLibraryPolicy.h"

#include <cctype>

#include "core/ShellLog.h"
#include "core/ShellManifest.h"

namespace shell {
namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  // tolower is undefined for negative values, which a plain char can hold, hence the cast.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The name without ".dll" or ".so"; another extension stays on.
std::string Stem(const std::string& lowerName) {
  for (const char* extension : {".dll", ".so"}) {
    const std::string_view ext(extension);
    // Strictly longer, so a name that is only ".dll" stays whole and no stem becomes empty.
    if (lowerName.size() > ext.size() && lowerName.compare(lowerName.size() - ext.size(), ext.size(), ext) == 0)
      return lowerName.substr(0, lowerName.size() - ext.size());
  }
  return lowerName;
}

}  // namespace

const std::vector<std::string>& AllowedGameLibraries() {
  static const std::vector<std::string> allowed = {"Zantor.dll"};
  return allowed;
}

std::string AllowedGameLibraryName(std::string_view hookParam) {
  // "games/ZANTOR.so" is cut to "ZANTOR.so", whose stem "zantor" matches "Zantor.dll"; the page's
  // own spelling, "ZANTOR.so", is returned.
  const size_t cut = hookParam.find_last_of("\\/");
  const std::string_view name = cut == std::string_view::npos ? hookParam : hookParam.substr(cut + 1);
  if (name.empty()) return {};
  const std::string stem = Stem(Lower(name));
  for (const std::string& allowed : AllowedGameLibraries())
    if (Stem(Lower(allowed)) == stem) return std::string(name);
  return {};
}

plat::HMODULE LoadGameLibrary(std::string_view hookParam, std::string* why) {
  const std::string name = AllowedGameLibraryName(hookParam);
  if (name.empty()) {
    const std::string reason = "not a game library of this service";
    WriteShellLog("Not loading the page's game library: " + reason + ".");
    if (why) *why = reason;
    return nullptr;
  }
  // A bare name: LoadVerifiedModule takes it from the shell folder.
  return LoadVerifiedModule(name, why);
}

}  // namespace shell
