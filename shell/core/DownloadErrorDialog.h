#pragma once
// The window of dialog 141 "Download failed": a shell dialog (ZEVdlg) with
// the picture 1011 that opens the home page, the Help button 1036, and list
// view 1037 filled with one row per record: the file and what went wrong.

#include "core/ZEVdownloadErrDlg.h"

namespace shell {

class DownloadErrorDialogView : public DownloadErrorView {
 public:
  void RunModal(plat::HWND owner, const DownloadErrorContent& content) override;
};

}  // namespace shell
