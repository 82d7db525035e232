#pragma once
// The shell folder: the program's folder, set once while the shell starts.
// Thread-safe.

#include <string>
#include <string_view>

namespace shell {

void SetShellFolder(std::string_view folder);
// The folder with a trailing separator (ShellPaths.h WithTrailingSeparator);
// empty when not yet set.
std::string GetShellFolder();
// The ad cache folder: the shell folder followed by "AdCache".
std::string GetAdCacheFolder();

}  // namespace shell
