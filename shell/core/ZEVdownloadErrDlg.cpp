/*
 * Turns the failed-download records into display rows and shows them through the view. DoModal
 * builds the content once, so the log line and the view carry the same rows, and logs again after
 * RunModal has returned.
 */
#include "core/ZEVdownloadErrDlg.h"

#include "core/DownloadErrorDialog.h"
#include "core/ShellLog.h"
#include "core/ShellMessageBox.h"
#include "core/ShellStrings.h"
#include "plat/messages.h"

namespace shell {

void MessageBoxErrorView::RunModal(plat::HWND owner, const DownloadErrorContent& content) {
  std::string text = content.message + "\n\n" + content.fileColumn + "\t" + content.errorColumn;
  for (const auto& [file, error] : content.rows) text += "\n" + file + "\t" + error;
  // The text goes in as an argument, so a percent sign in a file name is not read as a format
  // code.
  ShellMessageBoxFor(owner, plat::MB_OK, kMessageError, "%s", text.c_str());
}

ZEVdownloadErrDlg::ZEVdownloadErrDlg(std::vector<DownloadErrorRecord> errors, plat::HWND owner,
                                     std::unique_ptr<DownloadErrorView> view)
    : errors_(std::move(errors)), owner_(owner), view_(view ? std::move(view) : std::make_unique<DownloadErrorDialogView>()) {}

DownloadErrorContent ZEVdownloadErrDlg::Content() const {
  DownloadErrorContent content;
  content.title = "Download failed";
  content.message =
      "These files failed to download. This may be caused by a bad connection or because ZEV is updating these "
      "files. Please try again in a few minutes";
  content.fileColumn = LoadShellString(184);
  content.errorColumn = LoadShellString(185);
  for (const DownloadErrorRecord& record : errors_) content.rows.emplace_back(record.fileName, record.DisplayText());
  return content;
}

void ZEVdownloadErrDlg::DoModal() {
  // The log tells what the member was shown, also where nobody sees a window.
  const DownloadErrorContent content = Content();
  std::string rows;
  // Joins the rows as "a: x; b: y"; the separator is left out while the text is still empty.
  for (const auto& [file, error] : content.rows) rows += (rows.empty() ? "" : "; ") + file + ": " + error;
  WriteShellLog("Download error dialog: " + content.title + ": " + rows + ".");
  view_->RunModal(owner_, content);
  WriteShellLog("Download error dialog closed.");
}

std::pair<int, int> ZEVdownloadErrDlg::ColumnWidths(int listWidth, int scrollBarWidth) {
  // A list 400 wide with a scroll bar 16 wide gives half = 192, so the columns are 191 and 190
  // wide.
  const int half = (listWidth - scrollBarWidth) / 2;
  return {half - 1, half - 2};
}

}  // namespace shell
