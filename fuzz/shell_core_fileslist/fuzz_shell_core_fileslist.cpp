/*
 * Splits arbitrary bytes into configuration lines and reads each as a file list entry. It traps on
 * a line over the length limit, a kept name that is not a safe relative path, or an empty entry
 * that still carries a size or timestamp.
 */
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/ConfigLines.h"
#include "core/FileListEntry.h"
#include "core/SafeRelativePath.h"
#include "core/ZEVdownloadMgr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  shell::ForEachConfigLine(text, [](std::string_view line) {
    if (line.size() > shell::kMaxConfigLine) __builtin_trap();
    const shell::FileListEntry entry(line);
    // Every name an entry keeps stays inside the shell folder.
    if (!entry.Empty() && !shell::IsSafeRelativePath(entry.Name())) __builtin_trap();
    if (entry.Empty() && (entry.Size() != 0 || !entry.Timestamp().empty())) __builtin_trap();
    (void)shell::ZEVdownloadMgr::CompressedName(entry.Name());
  });
  return 0;
}
