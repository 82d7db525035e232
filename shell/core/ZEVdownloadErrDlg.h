#pragma once
// ZEVdownloadErrDlg: dialog 141 "Download failed", which lists every file
// whose download, expansion or validation failed: a list view with the
// columns "File" and "Error", one row per record in the order they were
// made. Its window is a DownloadErrorView: DownloadErrorDialogView
// (DownloadErrorDialog.h), the dialog with its list view; MessageBoxErrorView
// shows the same rows in an error box when the dialog cannot be made.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/DownloadErrorRecord.h"
#include "plat/types.h"

namespace shell {

// What dialog 141 shows.
struct DownloadErrorContent {
  std::string title;    // "Download failed"
  std::string message;  // the dialog's fixed text
  std::string fileColumn, errorColumn;                      // strings 184, 185
  std::vector<std::pair<std::string, std::string>> rows;   // file name, display text
};

class DownloadErrorView {
 public:
  virtual ~DownloadErrorView() = default;
  // Shows the dialog modally over owner until the user closes it.
  virtual void RunModal(plat::HWND owner, const DownloadErrorContent& content) = 0;
};

// The rows in an error box (ShellMessageBox kind 1).
class MessageBoxErrorView : public DownloadErrorView {
 public:
  void RunModal(plat::HWND owner, const DownloadErrorContent& content) override;
};

class ZEVdownloadErrDlg {
 public:
  // Ids of dialog 141.
  static constexpr int kDialogId = 141, kLinkPicture = 1011, kHelpButton = 1036, kList = 1037;

  // The view defaults to DownloadErrorDialogView.
  ZEVdownloadErrDlg(std::vector<DownloadErrorRecord> errors, plat::HWND owner,
                    std::unique_ptr<DownloadErrorView> view = nullptr);
  void DoModal();
  DownloadErrorContent Content() const;

  // The list view's two column widths: (width - scroll bar) / 2, less 1
  // pixel for the first column and 2 for the second.
  static std::pair<int, int> ColumnWidths(int listWidth, int scrollBarWidth);

 private:
  std::vector<DownloadErrorRecord> errors_;
  plat::HWND owner_;
  std::unique_ptr<DownloadErrorView> view_;
};

}  // namespace shell
