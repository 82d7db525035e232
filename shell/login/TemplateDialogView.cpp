/*
 * Carries out a dialog logic's requests on a real window by turning them into item calls and
 * control messages. A control's id is resolved again in each call, so no control handle is kept
 * that could outlive its control. Besides the dialog's handle and the ender, the view holds only
 * whether and with what result the run ended.
 */
#include "login/TemplateDialogView.h"

#include <vector>

#include "core/ShellVersion.h"
#include "login/ViewItemCheck.h"
#include "plat/controls.h"
#include "plat/dialog.h"
#include "plat/queue.h"
#include "plat/window.h"

namespace shell {

bool TemplateDialogView::HasItem(int id) const { return plat::getDlgItem(dialog_, id) != nullptr; }

std::string TemplateDialogView::ItemText(int id) const {
  std::string text = plat::getDlgItemText(dialog_, id);
  if (text.size() > kMaxItemText) text.resize(kMaxItemText);
  return text;
}

void TemplateDialogView::SetItemText(int id, std::string_view text) {
  (void)plat::setDlgItemText(dialog_, id, std::string(text));
}

// A missing control gives false, so callers then take the edit field's message.
bool TemplateDialogView::IsComboBox(int id) const {
  plat::HWND item = plat::getDlgItem(dialog_, id);
  return item && plat::getClassName(item) == "ComboBox";
}

void TemplateDialogView::LimitItemText(int id, size_t limit) {
  // A combo box takes its field's limit in a message of its own.
  const plat::UINT message = IsComboBox(id) ? plat::CB_LIMITTEXT : plat::EM_LIMITTEXT;
  (void)plat::sendDlgItemMessage(dialog_, id, message, static_cast<plat::WPARAM>(limit), 0);
}

// The final 1 in WM_NEXTDLGCTL says that the other parameter is a control's handle; with 0 it
// would mean the next or previous control.
void TemplateDialogView::FocusItem(int id) {
  plat::HWND item = plat::getDlgItem(dialog_, id);
  if (!item) return;
  // Through the dialog manager, so the default button follows the focus.
  (void)plat::sendMessage(dialog_, plat::WM_NEXTDLGCTL, reinterpret_cast<plat::WPARAM>(item), 1);
  // Both branches select the whole text, so typing replaces it. CB_SETEDITSEL packs the range into
  // one value, start 0 in the low word and end 0xFFFF (-1) in the high word; EM_SETSEL takes the
  // two separately.
  if (IsComboBox(id))
    (void)plat::sendMessage(item, plat::CB_SETEDITSEL, 0, static_cast<plat::LPARAM>(0xFFFF0000u));
  else
    (void)plat::sendMessage(item, plat::EM_SETSEL, 0, -1);
}

bool TemplateDialogView::IsItemChecked(int id) const {
  return plat::isDlgButtonChecked(dialog_, id) == plat::BST_CHECKED;
}

void TemplateDialogView::SetItemChecked(int id, bool checked) {
  (void)plat::checkDlgButton(dialog_, id, checked ? plat::BST_CHECKED : plat::BST_UNCHECKED);
}

void TemplateDialogView::AddListItem(int id, std::string_view text) {
  // The copy supplies the terminating zero that a string_view does not promise.
  const std::string item(text);
  (void)plat::sendDlgItemMessage(dialog_, id, plat::CB_ADDSTRING, 0, reinterpret_cast<plat::LPARAM>(item.c_str()));
}

// Gives -1 (CB_ERR) when nothing is selected.
int TemplateDialogView::ListSelection(int id) const {
  return static_cast<int>(plat::sendDlgItemMessage(dialog_, id, plat::CB_GETCURSEL, 0, 0));
}

void TemplateDialogView::SetListSelection(int id, int index) {
  (void)plat::sendDlgItemMessage(dialog_, id, plat::CB_SETCURSEL, static_cast<plat::WPARAM>(index), 0);
}

std::string TemplateDialogView::ListItemText(int id, int index) const {
  const auto length =
      plat::sendDlgItemMessage(dialog_, id, plat::CB_GETLBTEXTLEN, static_cast<plat::WPARAM>(index), 0);
  // Negative when the index names no entry. The length excludes the terminator, hence the extra
  // byte below.
  if (length < 0) return {};
  std::vector<char> text(static_cast<size_t>(length) + 1, '\0');
  (void)plat::sendDlgItemMessage(dialog_, id, plat::CB_GETLBTEXT, static_cast<plat::WPARAM>(index),
                                 reinterpret_cast<plat::LPARAM>(text.data()));
  return std::string(text.data());
}

void TemplateDialogView::BringToFront() { ForceForeground(dialog_); }

void TemplateDialogView::End(int result) {
  if (ended_) return;
  // Set before the ender runs, as it may take the window down or lead back here; the first result
  // stands.
  ended_ = true;
  result_ = result;
  ender_(result);
}

}  // namespace shell
