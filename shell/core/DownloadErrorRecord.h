#pragma once
// One file that failed to download, expand or validate, as the download
// error dialog lists it.
#include <cstdint>
#include <string>

namespace shell {

enum DownloadPhase : int32_t {
  kPhaseDownload = 0,
  kPhaseExpansion = 1,
  kPhaseValidation = 2,
};

struct DownloadErrorRecord {
  std::string fileName;
  int32_t code = 0;
  int32_t phase = kPhaseDownload;

  // The phase word (strings 146, 147, 148; empty for another phase), a
  // blank, string 187 "Error", a blank and the code: "Download Error 404".
  std::string DisplayText() const;
};

}  // namespace shell
