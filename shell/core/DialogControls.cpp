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

std::string LabelOf(plat::HWND dialog, int labelId) {
  const plat::HWND label = plat::getDlgItem(dialog, labelId);
  std::string text = label ? plat::getWindowText(label) : std::string();
  const size_t ampersand = text.find('&');
  if (ampersand != std::string::npos) text.erase(ampersand, 1);
  return text.empty() ? "Item" : text;
}

// A text handed to a control on another thread that did not answer in time
// is kept, so that a late answer never reads freed memory.
void KeepLateText(std::shared_ptr<const std::string> text) {
  static std::mutex lock;
  static std::deque<std::shared_ptr<const std::string>> kept;
  std::lock_guard guard(lock);
  kept.push_back(std::move(text));
  if (kept.size() > kKeptLateTexts) kept.pop_front();
}

}  // namespace

bool GetDlgItemString(plat::HWND dialog, int id, std::string& text, size_t limit) {
  const plat::HWND item = plat::getDlgItem(dialog, id);
  if (!item) return false;
  text = plat::getWindowText(item);
  if (text.size() > kMaxItemText) text.resize(kMaxItemText);
  return limit == 0 || text.size() <= limit;
}

bool ValidateDlgItem(plat::HWND dialog, int editId, int labelId, std::string& text, size_t limit, bool required) {
  const bool fits = GetDlgItemString(dialog, editId, text, limit);
  if (fits && (!text.empty() || !required)) return true;
  const std::string label = LabelOf(dialog, labelId);
  if (!fits && plat::getDlgItem(dialog, editId)) {
    ShellMessageBoxFor(dialog, plat::MB_OK, kMessageInformation, LoadShellString(kStringLimitedTo).c_str(),
                       label.c_str(), static_cast<int>(limit));
  } else if (text.empty() && required) {
    ShellMessageBoxFor(dialog, plat::MB_OK, kMessageInformation, LoadShellString(kStringPleaseEnter).c_str(),
                       label.c_str());
  }
  FocusDlgItem(dialog, editId);
  return false;
}

void FocusDlgItem(plat::HWND dialog, int id) {
  const plat::HWND item = plat::getDlgItem(dialog, id);
  if (!item) return;
  plat::sendMessage(item, controls::EM_SETSEL, 0, -1);
  plat::setFocus(item);
}

void SetDlgItemTextTimeout(plat::HWND dialog, int id, std::string_view text) {
  const plat::HWND item = plat::getDlgItem(dialog, id);
  if (!item) return;
  auto copy = std::make_shared<const std::string>(text);
  plat::LRESULT ignored = 0;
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
  return item && plat::sendMessage(item, controls::BM_GETCHECK, 0, 0) == static_cast<plat::LRESULT>(controls::BST_CHECKED);
}

}  // namespace shell
