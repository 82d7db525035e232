#pragma once
// Mnemonics: the letter after "&" in a control's text. Alt with the letter,
// or the letter alone while the focus is on a control that takes no
// characters, goes to that control: a push button is pressed, a check box
// or radio button is focused and clicked, a label or group box hands the
// focus to the next control that can take it, anything else is focused.

#include "plat/types.h"

namespace plat::detail {

// The control of dialog whose mnemonic is `letter` (any case), searched from
// the one after the focus round to it, so a letter used twice moves on; null
// when none that can be reached has it.
HWND controlOfMnemonic(HWND dialog, char letter);

// Does what the mnemonic of control does; false when it is not reachable.
bool goToMnemonic(HWND dialog, HWND control);

}  // namespace plat::detail
