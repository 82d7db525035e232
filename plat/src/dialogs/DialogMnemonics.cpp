/*
 * Finds the control that a typed letter refers to and carries out what the letter does there. The
 * search picks a candidate and goToMnemonic then acts on it; both classify controls by their
 * WM_GETDLGCODE answer and resolve a label to a later control in child order. Nothing is cached,
 * so texts, styles and states are read anew on each call.
 */
#include "dialogs/DialogMnemonics.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "controls/ControlClasses.h"
#include "dialogs/DialogNavigation.h"
#include "plat/controls.h"
#include "plat/dialog.h"
#include "plat/queue.h"
#include "plat/window.h"

namespace plat::detail {
namespace {

// The letter after a single "&" ("&&" shows one "&"), or 0.
char mnemonicOf(const std::string& text) {
  // The bound stops one short, so a trailing "&" marks nothing. "A&&B&c" skips the pair and gives
  // "c".
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    return static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
  }
  return 0;
}

LRESULT codeOf(HWND control) { return sendMessage(control, WM_GETDLGCODE, 0, 0); }

bool isLabel(HWND control) { return (codeOf(control) & DLGC_STATIC) != 0; }

// A label's or group box's mnemonic: the next control after it that can take the focus.
HWND controlAfterLabel(HWND dialog, HWND label) {
  const std::vector<HWND> all = childrenInOrder(dialog);
  auto at = std::find(all.begin(), all.end(), label);
  if (at == all.end()) return nullptr;
  // No WS_TABSTOP is asked for here, so a label can lead to a control that Tab passes over.
  for (auto it = at + 1; it != all.end(); ++it)
    if (!isLabel(*it) && canTakeFocus(*it)) return *it;
  return nullptr;
}

}  // namespace

HWND controlOfMnemonic(HWND dialog, char letter) {
  const char wanted = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  if (!wanted || wanted == '&') return nullptr;
  const std::vector<HWND> all = childrenInOrder(dialog);
  if (all.empty()) return nullptr;
  const HWND focused = directChild(dialog, getFocus());
  auto at = std::find(all.begin(), all.end(), focused);
  const size_t n = all.size();
  // Without a focused child the start is the last index, so step 1 lands on index 0. With four
  // children and the focus on index 2 the order is 3, 0, 1, 2: the focused one is tried last.
  const size_t start = at == all.end() ? n - 1 : static_cast<size_t>(at - all.begin());
  for (size_t step = 1; step <= n; ++step) {
    HWND candidate = all[(start + step) % n];
    if (!isWindowVisible(candidate) || !isWindowEnabled(candidate)) continue;
    const bool label = isLabel(candidate);
    // A text shown as it is ("&" included) has no mnemonic.
    if (label && isStaticControl(candidate) && (styleOf(candidate) & SS_NOPREFIX)) continue;
    if (mnemonicOf(getWindowText(candidate)) != wanted) continue;
    // A label that leads nowhere is passed over, so a later control with the same letter can still
    // answer.
    if (label && !controlAfterLabel(dialog, candidate)) continue;
    return candidate;
  }
  return nullptr;
}

bool goToMnemonic(HWND dialog, HWND control) {
  if (!control) return false;
  const LRESULT code = codeOf(control);
  if (code & DLGC_STATIC) {
    HWND next = controlAfterLabel(dialog, control);
    if (!next) return false;
    focusControl(next);
    return true;
  }
  // A push button's command is sent straight to the dialog, and the focus stays where it was.
  if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
    sendMessage(dialog, WM_COMMAND, makeLong(static_cast<WORD>(getDlgCtrlID(control)), BN_CLICKED),
                reinterpret_cast<LPARAM>(control));
    return true;
  }
  focusControl(control);
  // Push buttons have returned above, so this click reaches the other button kinds, after they
  // have the focus.
  if (code & DLGC_BUTTON) sendMessage(control, BM_CLICK, 0, 0);
  return true;
}

}  // namespace plat::detail
