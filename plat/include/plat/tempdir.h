#pragma once
// Temporary files, always inside a private folder of the user.
//
// The temporary folder is $ZEV_HOME/tmp when ZEV_HOME is set, else
// $XDG_CACHE_HOME/zev/tmp, else $HOME/.cache/zev/tmp (a disk folder: downloads
// pass through it, which can be too large for the runtime folder). It is made
// with mode 0700 and accepted only when it is a real folder (not a symbolic
// link) owned by the user; a wider mode is narrowed to 0700. Files in it are
// made with mkstemp, never by a predictable name. Thread-safe.

#include <string>
#include <string_view>

#include "plat/fileio.h"

namespace plat {

// The temporary folder with a trailing "/", created on demand; empty when no
// private folder can be had.
std::string tempFolder();

// A newly created, empty temporary file: folder (empty = tempFolder()) +
// prefix + six random characters + suffix, e.g. prefix "ZEV", suffix ".gif".
// The file is created exclusively with mode 0600 and left open in `file`;
// path receives its name. Prefix and suffix must not hold a separator.
[[nodiscard]] FileError createTempFile(std::string_view folder, std::string_view prefix, std::string_view suffix,
                                       File& file, std::string& path);

}  // namespace plat
