#include "core/ShellIni.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "core/ShellFolder.h"
#include "core/ShellPaths.h"
#include "plat/profile.h"

namespace shell {
namespace {

constexpr const char* kSettingsSection = "ZEVSettings";
constexpr const char* kTimestampSection = "timestamps";
constexpr plat::DWORD kValueBufferSize = 1024;

// Key and dates.ini path of a file. Every separator becomes a backslash
// first: a name with "/" would otherwise be read from its own folder's file
// and written to the shell folder's, and downloaded again at every start.
struct TimestampRecord {
  std::string key;
  std::string file;
};

TimestampRecord RecordOf(std::string_view path, const std::string& prefix) {
  std::string text(path);
  ToBackslashes(text);
  const size_t slash = text.rfind('\\');
  TimestampRecord record;
  record.key = slash == std::string::npos ? text : text.substr(slash + 1);
  const std::string folder = slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
  record.file = prefix + folder + "dates.ini";
  return record;
}

}  // namespace

std::string ShellIniReadString(std::string_view key, std::string_view defaultValue, std::string_view fileName,
                               bool writeBack) {
  const std::string path = GetShellFolder() + std::string(fileName);
  const std::string name(key);
  char buffer[kValueBufferSize];
  plat::getPrivateProfileString(kSettingsSection, name.c_str(), "", buffer, sizeof buffer, path.c_str());
  if (buffer[0] != '\0') return buffer;
  const std::string fallback(defaultValue);
  // Writing the default back only shows the key to whoever edits the file:
  // a file that cannot take it reads as the same default next time.
  if (writeBack) (void)plat::writePrivateProfileString(kSettingsSection, name.c_str(), fallback.c_str(), path.c_str());
  return fallback;
}

int ShellIniReadInt(std::string_view key, std::string_view defaultValue, std::string_view fileName, bool writeBack) {
  // As atoi reads it, but a number past the range of int is held at its
  // end instead of overflowing.
  const long value = std::strtol(ShellIniReadString(key, defaultValue, fileName, writeBack).c_str(), nullptr, 10);
  return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

std::string GetFileTimestamp(std::string_view relativePath) {
  const TimestampRecord record = RecordOf(relativePath, GetShellFolder());
  char buffer[kValueBufferSize];
  plat::getPrivateProfileString(kTimestampSection, record.key.c_str(), "", buffer, sizeof buffer, record.file.c_str());
  return buffer;
}

bool SetFileTimestamp(std::string_view fullPath, std::string_view text) {
  const TimestampRecord record = RecordOf(fullPath, std::string());
  const std::string value(text);
  return plat::writePrivateProfileString(kTimestampSection, record.key.c_str(), value.c_str(), record.file.c_str());
}

bool SetFileTimestamps(const std::vector<std::pair<std::string, std::string>>& stamps) {
  // Grouped by dates.ini, first seen first written.
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> byFile;
  for (const auto& [path, text] : stamps) {
    TimestampRecord record = RecordOf(path, std::string());
    auto group = std::find_if(byFile.begin(), byFile.end(), [&](const auto& g) { return g.first == record.file; });
    if (group == byFile.end()) group = byFile.insert(byFile.end(), {record.file, {}});
    group->second.emplace_back(std::move(record.key), text);
  }
  bool ok = true;
  for (const auto& [file, values] : byFile)
    ok = plat::writePrivateProfileStrings(kTimestampSection, values, file.c_str()) && ok;
  return ok;
}

}  // namespace shell
