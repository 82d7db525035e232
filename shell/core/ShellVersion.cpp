/*
 * Thin wrappers over plat for the version text, the clock and the foreground window, plus a
 * conversion from days to file-time units.
 */
#include "core/ShellVersion.h"

#include <cstdio>

#include "plat/clock.h"
#include "plat/version.h"
#include "plat/window.h"

namespace shell {

std::string GetShellVersion() {
  const std::optional<plat::VersionInfo> info = plat::moduleVersionInfo(nullptr);
  if (!info) return {};
  char text[32];
  std::snprintf(text, sizeof text, "%d.%d.%d.%d", info->fileMajor(), info->fileMinor(), info->fileBuild(),
                info->fileRevision());
  return text;
}

uint64_t GetSystemFileTime() { return plat::fileTimeNow(); }

// 14 days give 12096000000000. The product fits 64 bits up to about 10.6 million days.
int64_t DaysToFileTime(int64_t days) { return days * 864000000000LL; }

void ForceForeground(plat::HWND window) { plat::setForegroundWindow(window); }

}  // namespace shell
