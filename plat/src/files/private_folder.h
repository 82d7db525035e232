#pragma once
// Folder creation shared by the files and settings seams (internal).

#include <string>

namespace plat {

// Creates every missing folder along an absolute or relative native path with
// the given mode. Returns 0 or an errno value (ENOTDIR when a part is a file).
int makeFolderChain(const std::string& nativePath, unsigned mode);

// Makes nativePath a private folder of the user: created (with its parents)
// when missing, then accepted only when it is a real folder, not a symbolic
// link, owned by the effective user; group and other access are removed.
// Returns 0 or an errno value (EPERM when the folder is not acceptable).
int ensurePrivateFolder(const std::string& nativePath);

}  // namespace plat
