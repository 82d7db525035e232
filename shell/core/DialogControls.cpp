/*
 * Reads, checks and sets a dialog's controls by id; a missing control is reported as false or
 * quietly ignored. The field check is written against DialogItems, and WindowItems lets the same
 * check run on a real window. Setting a text with a timeout hands the control a shared copy, which
 * must outlive a call that gave up waiting.
 */
#include "core/DialogControls.h"

#include <deque>
#include <memory>
#include <mutex>

#include "core/ControlMessages.h"
#include "core/ShellMessageBox.h"
#include "core/ShellStrings.h"
#include "plat/queue.h"
#include "plat/window.h"

namespace shell {
namespace {

constexpr plat::DWORD kSetTextTimeoutMs = 500;
// Texts whose setting timed out: the control's thread may still read them.
constexpr size_t kKeptLateTexts = 64;

// Makes a label fit for a message: the first '&', which marks the shortcut key, is taken out, so
// "&Name" becomes "Name". A missing or empty label gives "Item".
std::string LabelOf(const DialogItems& dialog, int labelId) {
  std::string text = dialog.HasItem(labelId) ? dialog.ItemText(labelId) : std::string();
  const size_t ampersand = text.find('&');
  if (ampersand != std::string::npos) text.erase(ampersand, 1);
  return text.empty() ? "Item" : text;
}

// A dialog window's controls.
class WindowItems : public DialogItems {
 public:
  explicit WindowItems(plat::HWND dialog) : dialog_(dialog) {}
  plat::HWND Window() const override { return dialog_; }
  bool HasItem(int id) const override { return plat::getDlgItem(dialog_, id) != nullptr; }
  std::string ItemText(int id) const override {
    const plat::HWND item = plat::getDlgItem(dialog_, id);
    return item ? plat::getWindowText(item) : std::string();
  }
  void FocusItem(int id) override { FocusDlgItem(dialog_, id); }

 private:
  plat::HWND dialog_;
};

// A text handed to a control on another thread that did not answer in time
// is kept, so that a late answer never reads freed memory.
void KeepLateText(std::shared_ptr<const std::string> text) {
  static std::mutex lock;
  static std::deque<std::shared_ptr<const std::string>> kept;
  std::lock_guard guard(lock);
  kept.push_back(std::move(text));
  // Bounds the memory held: the 65th late text pushes out the first.
  if (kept.size() > kKeptLateTexts) kept.pop_front();
}

}  // namespace

bool GetDlgItemString(plat::HWND dialog, int id, std::string& text, size_t limit) {
  const plat::HWND item = plat::getDlgItem(dialog, id);
  if (!item) return false;
  text = plat::getWindowText(item);
  if (text.size() > kMaxItemText) text.resize(kMaxItemText);
  // A limit of 0 means none. A text over the limit is still handed back, though the result is
  // false.
  return limit == 0 || text.size() <= limit;
}

// Fills text from the edit control and accepts it if it fits and is not empty when required. With
// limit 8, nine characters bring the "limited to" message; an empty required field brings the
// "please enter" one. After a refusal the focus goes to the field, if it exists.
bool ValidateDlgItem(DialogItems& dialog, int editId, int labelId, std::string& text, size_t limit, bool required) {
  const bool exists = dialog.HasItem(editId);
  if (exists) {
    text = dialog.ItemText(editId);
    if (text.size() > kMaxItemText) text.resize(kMaxItemText);
  }
  // A missing control never fits, so the result is false even for an optional field, and text
  // keeps the caller's value.
  const bool fits = exists && (limit == 0 || text.size() <= limit);
  if (fits && (!text.empty() || !required)) return true;
  const std::string label = LabelOf(dialog, labelId);
  // A missing control has no length to complain of; it gets the message below only when the field
  // is required and the caller's text is empty.
  if (!fits && exists) {
    ShellMessageBoxFor(dialog.Window(), plat::MB_OK, kMessageInformation, LoadShellString(kStringLimitedTo).c_str(),
                       label.c_str(), static_cast<int>(limit));
  } else if (text.empty() && required) {
    ShellMessageBoxFor(dialog.Window(), plat::MB_OK, kMessageInformation, LoadShellString(kStringPleaseEnter).c_str(),
                       label.c_str());
  }
  if (exists) dialog.FocusItem(editId);
  return false;
}

bool ValidateDlgItem(plat::HWND dialog, int editId, int labelId, std::string& text, size_t limit, bool required) {
  WindowItems items(dialog);
  return ValidateDlgItem(items, editId, labelId, text, limit, required);
}

void FocusDlgItem(plat::HWND dialog, int id) {
  const plat::HWND item = plat::getDlgItem(dialog, id);
  if (!item) return;
  // Selects the whole text, so that typing replaces it.
  plat::sendMessage(item, controls::EM_SETSEL, 0, -1);
  plat::setFocus(item);
}

void SetDlgItemTextTimeout(plat::HWND dialog, int id, std::string_view text) {
  const plat::HWND item = plat::getDlgItem(dialog, id);
  if (!item) return;
  // The copy gives the control a terminated string, which a string_view does not promise, and one
  // whose life can be extended past this call.
  auto copy = std::make_shared<const std::string>(text);
  plat::LRESULT ignored = 0;
  // Zero means that the call failed or timed out, so the control's thread may still hold the
  // pointer.
  if (!plat::sendMessageTimeout(item, plat::WM_SETTEXT, 0, reinterpret_cast<plat::LPARAM>(copy->c_str()),
                                plat::SMTO_ABORTIFHUNG, kSetTextTimeoutMs, &ignored)) {
    KeepLateText(std::move(copy));
  }
}

void LimitDlgItemText(plat::HWND dialog, int id, size_t n) {
  if (const plat::HWND item = plat::getDlgItem(dialog, id)) plat::sendMessage(item, controls::EM_LIMITTEXT, n, 0);
}

void SetDlgItemCheck(plat::HWND dialog, int id, bool on) {
  if (const plat::HWND item = plat::getDlgItem(dialog, id)) {
    plat::sendMessage(item, controls::BM_SETCHECK, on ? controls::BST_CHECKED : controls::BST_UNCHECKED, 0);
  }
}

bool IsDlgItemChecked(plat::HWND dialog, int id) {
  const plat::HWND item = plat::getDlgItem(dialog, id);
  // A missing control counts as unchecked, as does any state other than BST_CHECKED.
  return item && plat::sendMessage(item, controls::BM_GETCHECK, 0, 0) == static_cast<plat::LRESULT>(controls::BST_CHECKED);
}

}  // namespace shell
