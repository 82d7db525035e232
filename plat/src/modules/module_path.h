#pragma once
// Turns names in the system's form into files on disk, for modules and
// version records. Path translation itself (separators, drive letters, case)
// is plat/path.h's; this adds the module naming rules on top.

#include <string>
#include <string_view>

namespace plat::detail {

// The module file for a loadModule name; "" when none exists.
std::string resolveModuleFile(std::string_view name);

// The file whose version record readVersionInfo reads; "" when none exists.
std::string resolveVersionFile(std::string_view name);

}  // namespace plat::detail
