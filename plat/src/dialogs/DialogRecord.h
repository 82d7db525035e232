#pragma once
// What the dialog manager keeps for each dialog, and the table of open
// dialogs (for the item calls, the key step and the automation).
//
// A record is shared: the modal loop and every call working on a dialog hold
// it while they run, so ending or destroying a dialog from inside its own
// procedure (or from a nested loop) frees nothing still in use. The record
// leaves the table at WM_NCDESTROY.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plat/dialog.h"
#include "plat/gdi.h"

namespace plat::detail {

struct DialogRecord {
  HWND hwnd = nullptr;
  HWND owner = nullptr;
  HINSTANCE module = nullptr;
  ThreadId thread = 0;
  uint64_t serial = 0;
  // The template it was made from: a number, or a name (empty for a number).
  UINT templateNumber = 0;
  std::string templateName;
  bool modal = false;
  std::atomic<bool> ended{false};
  std::atomic<INT_PTR> result{0};
  HFONT font = nullptr;
  SIZE baseUnits{8, 16};
  HWND savedFocus = nullptr;  // the control to give the focus back to
  int defaultId = 0;          // DM_SETDEFID; 0: the template's default button or IDOK
  bool defaultIdSet = false;
  bool shownOnce = false;  // the automation saw it shown
  // A message box drawn as a dialog: the message-box automation has it, so
  // the dialog automation neither records, lists nor scripts it.
  bool isMessageBox = false;
};

std::shared_ptr<DialogRecord> findDialog(HWND hwnd);
void addDialog(const std::shared_ptr<DialogRecord>& record);
void removeDialog(HWND hwnd);
// Every open dialog, oldest first.
std::vector<std::shared_ptr<DialogRecord>> openDialogs();
// The next serial number of a dialog made (1, 2, ... for the process).
uint64_t nextShownSerial();

// Hands a dialog over to the message-box automation (see isMessageBox);
// before it is first shown.
void markAsMessageBox(HWND dialog);

// The dialog that contains hwnd (hwnd itself or its nearest dialog ancestor), or null.
HWND dialogOf(HWND hwnd);

}  // namespace plat::detail
