#pragma once
// The lines of a configuration text (shell.cfg, files.lst): LF or CR LF
// ends a line, a line of more than 255 characters ends the reading there
// (never read again in pieces), so a hostile file can neither loop the
// reader nor have its tail read as lines of their own.
#include <functional>
#include <string_view>

namespace shell {

inline constexpr size_t kMaxConfigLine = 255;

// Calls line for every line (without its CR LF) up to the first overlong
// one; false when an overlong line ended the reading.
bool ForEachConfigLine(std::string_view text, const std::function<void(std::string_view line)>& line);

}  // namespace shell
