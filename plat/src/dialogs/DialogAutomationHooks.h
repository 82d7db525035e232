#pragma once
// What the dialog manager tells the automation (dialog_automation.h): a
// dialog shown for the first time, ended, gone. Called on the dialog's thread.

#include "plat/dialog.h"

namespace plat::detail {

struct DialogRecord;

void dialogShown(const DialogRecord& record);
void dialogEnded(const DialogRecord& record);
void dialogGone(const DialogRecord& record);

// A mark posted to a dialog by waitForDialogIdle; the dialog window answers
// it before its procedure sees anything.
constexpr UINT kAutomationMark = WM_USER + 0x7F10;
void automationMarkServed(WPARAM mark);

}  // namespace plat::detail
