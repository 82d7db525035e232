#pragma once
// ZEVShell.ini (section ZEVSettings) and the per-folder time-stamp files
// dates.ini (section timestamps) of the installed files.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace shell {

inline constexpr const char* kShellIniFile = "ZEVShell.ini";

// Reads key of section ZEVSettings from fileName below the shell folder (a
// full path while the shell folder is still empty), up to 1023 characters.
// An empty value gives defaultValue, which with writeBack is then written
// under the key.
std::string ShellIniReadString(std::string_view key, std::string_view defaultValue,
                               std::string_view fileName = kShellIniFile, bool writeBack = false);
// The same, read as a decimal number (as atoi reads it).
int ShellIniReadInt(std::string_view key, std::string_view defaultValue, std::string_view fileName = kShellIniFile,
                    bool writeBack = false);

// Both take a file's path with "\" or "/" separators alike: the key is the
// file's name and the record lives in dates.ini of the file's own folder, so
// the two address the same record for "Srf/Main.srf" and "Srf\Main.srf".
// The time stamp of a file named relative to the shell folder; empty when missing.
std::string GetFileTimestamp(std::string_view relativePath);
// Writes the time stamp of a file given by its full path; false on failure.
bool SetFileTimestamp(std::string_view fullPath, std::string_view text);
// Writes many time stamps (full path, text), each dates.ini rewritten once;
// false when any of them failed.
bool SetFileTimestamps(const std::vector<std::pair<std::string, std::string>>& stamps);

}  // namespace shell
