#pragma once
// Looking up a folder entry without regard to ASCII case (internal).

#include <optional>
#include <string>
#include <string_view>

#include "common/ascii_case.h"

namespace plat {

// The entry of the open folder dirFd named `name`: the exact name when it
// exists, else the first case-insensitive match in byte order, else nullopt.
// dirFd stays open and its position is not used.
std::optional<std::string> findEntryIgnoringCase(int dirFd, std::string_view name);

}  // namespace plat
