/*
 * Shows the failed files in a modal dialog, one list row for each record, and falls back to a
 * message box when the dialog cannot run. RunModal makes the dialog object on its stack; the list
 * is filled during the dialog's initialisation, before the base class does its own. The content is
 * held by reference, so it has to outlive the modal call.
 */
#include "core/DownloadErrorDialog.h"

#include <string>

#include "core/ZEVdlg.h"
#include "plat/controls.h"
#include "plat/metrics.h"
#include "plat/queue.h"

namespace shell {
namespace {

class ErrorListDialog final : public ZEVdlg {
 public:
  ErrorListDialog(plat::HWND owner, const DownloadErrorContent& content)
      : ZEVdlg(ZEVdownloadErrDlg::kDialogId, ZEVdownloadErrDlg::kLinkPicture, ZEVdownloadErrDlg::kHelpButton, owner),
        content_(content) {}

  plat::INT_PTR OnInitDialog(plat::WPARAM wParam, plat::LPARAM lParam) override {
    plat::HWND list = plat::getDlgItem(Handle(), ZEVdownloadErrDlg::kList);
    if (list) {
      plat::RECT area{};
      plat::getClientRect(list, &area);
      const auto [fileWidth, errorWidth] =
          ZEVdownloadErrDlg::ColumnWidths(area.right - area.left, plat::getSystemMetrics(plat::SM_CXVSCROLL));
      AddColumn(list, 0, content_.fileColumn, fileWidth);
      AddColumn(list, 1, content_.errorColumn, errorWidth);
      int row = 0;
      for (const auto& [file, error] : content_.rows) {
        // The item structure wants a writable character pointer, so the const texts are copied.
        // The copies live until both messages have returned.
        std::string fileText = file, errorText = error;
        plat::LVITEM item;
        item.mask = plat::LVIF_TEXT;
        item.item = row;
        item.text = fileText.data();
        const auto index = static_cast<int>(plat::sendMessage(list, plat::LVM_INSERTITEM, 0, reinterpret_cast<plat::LPARAM>(&item)));
        // A negative index means the row was not inserted; the remaining records are skipped and
        // the rows already added stay.
        if (index < 0) break;
        plat::LVITEM second;
        second.subItem = 1;
        second.text = errorText.data();
        // Uses the index the control returned, which can differ from the requested row in a list
        // that sorts itself.
        plat::sendMessage(list, plat::LVM_SETITEMTEXT, static_cast<plat::WPARAM>(index),
                          reinterpret_cast<plat::LPARAM>(&second));
        ++row;
      }
    }
    return ZEVdlg::OnInitDialog(wParam, lParam);
  }

 private:
  static void AddColumn(plat::HWND list, int index, const std::string& title, int width) {
    std::string text = title;
    plat::LVCOLUMN column;
    column.mask = plat::LVCF_TEXT | plat::LVCF_WIDTH;
    column.width = width;
    column.text = text.data();
    column.subItem = index;
    plat::sendMessage(list, plat::LVM_INSERTCOLUMN, static_cast<plat::WPARAM>(index),
                      reinterpret_cast<plat::LPARAM>(&column));
  }

  const DownloadErrorContent& content_;
};

}  // namespace

void DownloadErrorDialogView::RunModal(plat::HWND owner, const DownloadErrorContent& content) {
  ErrorListDialog dialog(owner, content);
  if (dialog.DoModal() == -1) {
    // Without the dialog's template the user still learns which files failed.
    MessageBoxErrorView().RunModal(owner, content);
  }
}

}  // namespace shell
