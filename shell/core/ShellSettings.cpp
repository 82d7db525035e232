/*
 * Reads the shell's settings as 32-bit numbers, the limits from the machine root and the choices
 * from the user root. Each getter calls the reader afresh with its default, so no value is kept
 * here between calls. RememberPass is the one setting written.
 */
#include "core/ShellSettings.h"

#include "core/SettingsAccess.h"

namespace shell {
namespace {

// The store holds unsigned numbers, so a stored 0xFFFFFFFF comes back as -1. No range is checked
// here; a caller that needs a positive limit must see to it.
int32_t ReadLimit(const char* name, int32_t defaultValue) {
  return static_cast<int32_t>(SettingsReadDword(kMachineRoot, name, static_cast<uint32_t>(defaultValue)));
}

}  // namespace

int32_t GetAdCacheSize() { return ReadLimit("AdCacheSize", ShellSettingDefaults::kAdCacheSize); }
int32_t GetAdCacheDays() { return ReadLimit("AdCacheDays", ShellSettingDefaults::kAdCacheDays); }
int32_t GetDownloadAttempts() { return ReadLimit("DownloadAttempts", ShellSettingDefaults::kDownloadAttempts); }
int32_t GetDownloadTimeout() { return ReadLimit("DownloadTimeout", ShellSettingDefaults::kDownloadTimeout); }
int32_t GetSimulDownloads() { return ReadLimit("SimulDownloads", ShellSettingDefaults::kSimulDownloads); }
int32_t GetAuthAttempts() { return ReadLimit("AuthAttempts", ShellSettingDefaults::kAuthAttempts); }
int32_t GetAuthTimeout() { return ReadLimit("AuthTimeout", ShellSettingDefaults::kAuthTimeout); }

bool GetRememberPass() {
  return SettingsReadDword(kUserRoot, "RememberPass", ShellSettingDefaults::kRememberPass) != 0;
}

bool SetRememberPass(bool remember) { return SettingsWriteDword(kUserRoot, "RememberPass", remember ? 1 : 0); }

bool GetLogErrors() { return SettingsReadDword(kUserRoot, "LogErrors", ShellSettingDefaults::kLogErrors) != 0; }

}  // namespace shell
