#pragma once
// The shell's named settings with their defaults. The limits live under
// HKEY_LOCAL_MACHINE\Software\ZEV\ZEVshell and are never written by the
// shell; the user's choices under HKEY_CURRENT_USER\Software\ZEV\ZEVshell.
// A missing or unreadable value gives its default; nothing is written back.

#include <cstdint>

namespace shell {

struct ShellSettingDefaults {
  static constexpr int32_t kAdCacheSize = 5120;
  static constexpr int32_t kAdCacheDays = 14;
  static constexpr int32_t kDownloadAttempts = 5;
  static constexpr int32_t kDownloadTimeout = 30;
  static constexpr int32_t kSimulDownloads = 3;
  static constexpr int32_t kAuthAttempts = 3;
  static constexpr int32_t kAuthTimeout = 40;
  static constexpr uint32_t kRememberPass = 0;
  static constexpr uint32_t kLogErrors = 1;
};

// HKEY_LOCAL_MACHINE limits.
int32_t GetAdCacheSize();
int32_t GetAdCacheDays();
int32_t GetDownloadAttempts();
int32_t GetDownloadTimeout();
int32_t GetSimulDownloads();
int32_t GetAuthAttempts();
int32_t GetAuthTimeout();

// HKEY_CURRENT_USER choices (non-zero is true).
bool GetRememberPass();
// Writes 1 or 0; false when it could not be written.
bool SetRememberPass(bool remember);
bool GetLogErrors();

}  // namespace shell
