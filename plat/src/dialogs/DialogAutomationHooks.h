#pragma once
// What the dialog manager tells the automation (dialog_automation.h): a
// dialog shown for the first time, ended, gone. Called on the dialog's thread.

#include "plat/dialog.h"

namespace plat::detail {

struct DialogRecord;

void dialogShown(const DialogRecord& record);
void dialogEnded(const DialogRecord& record);
void dialogGone(const DialogRecord& record);

}  // namespace plat::detail
