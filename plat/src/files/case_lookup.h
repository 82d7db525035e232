#pragma once
// Looking up a folder entry without regard to ASCII case (internal).

#include <optional>
#include <string>
#include <string_view>

namespace plat {

// ASCII-only case-insensitive equality and lower-casing; other bytes compare exactly.
bool equalsIgnoringCase(std::string_view a, std::string_view b);
std::string asciiLower(std::string_view text);

// The entry of the open folder dirFd named `name`: the exact name when it
// exists, else the first case-insensitive match in byte order, else nullopt.
// dirFd stays open and its position is not used.
std::optional<std::string> findEntryIgnoringCase(int dirFd, std::string_view name);

}  // namespace plat
