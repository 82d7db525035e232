/*
 * Builds the line shown for a failed file from its phase and code, with the words taken from the
 * shell's strings.
 */
#include "core/DownloadErrorRecord.h"

#include "core/ShellStrings.h"

namespace shell {

std::string DownloadErrorRecord::DisplayText() const {
  std::string word;
  if (phase == kPhaseDownload) word = LoadShellString(146);
  else if (phase == kPhaseExpansion) word = LoadShellString(147);
  else if (phase == kPhaseValidation) word = LoadShellString(148);
  return word + " " + LoadShellString(187) + " " + std::to_string(code);
}

}  // namespace shell
