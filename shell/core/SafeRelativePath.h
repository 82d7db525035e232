#pragma once
// Whether a file name that came from a server stays inside the folder it is
// named against.
#include <string_view>

namespace shell {

// True for a relative path whose every component is an ordinary name: not
// empty, no leading separator ("\" or "/"), no drive letter or other ":",
// no "." or ".." component, no empty component, no control character.
// Both separators count. Nothing on disk is looked at: plat's confined open
// checks the folders themselves when the file is written.
bool IsSafeRelativePath(std::string_view path);

}  // namespace shell
