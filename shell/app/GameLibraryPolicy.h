#pragma once
// Which native library a page may make the shell load as its game. The
// start page's game frame names the library in its HOOKPARAM, and a page is
// outside input: only the file name counts, it must be on the allow-list of
// game libraries, and the file is loaded from the shell folder only after it
// passes the signed manifest's check (LoadVerifiedModule). A page can so
// neither name a library elsewhere nor one the service did not publish.

#include <string>
#include <string_view>
#include <vector>

#include "plat/types.h"

namespace shell {

// The game libraries a page may name (compared without regard to case, with
// ".dll", ".so" or no extension).
const std::vector<std::string>& AllowedGameLibraries();

// The file name of a HOOKPARAM (after its last "\" or "/"), or empty when it
// is not an allowed game library.
std::string AllowedGameLibraryName(std::string_view hookParam);

// Loads the allowed library the HOOKPARAM names; null (with the reason in
// why) when it is not allowed or fails the check.
plat::HMODULE LoadGameLibrary(std::string_view hookParam, std::string* why = nullptr);

}  // namespace shell
