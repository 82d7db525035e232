/*
 * Gives the tests a form whose state can be checked from another thread after the dialog has gone.
 * formProc runs on the dialog's thread and writes into the one FormLog that formLog() returns; a
 * test clears that log before opening the dialog and reads it after the close. The log's mutex
 * guards the fields between the two threads. clear and saw take the mutex themselves, so code that
 * already holds it must not call them.
 */
#pragma once
// The procedure of the form dialog (template 200) the tests share: it fills
// the lists, notes every command and notice, and on OK or Cancel reads the
// fields and ends the dialog with the button's id.

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "plat/controls.h"
#include "plat/dialog.h"

namespace dialog_test {

struct FormLog {
  std::mutex lock;
  plat::LPARAM initParam = 0;
  std::vector<std::pair<int, int>> commands;  // id, notification
  std::vector<int> changedRows;               // LVN_ITEMCHANGED rows now selected
  std::string name, password, comboText, editableText;
  bool sound = false;
  // The id of the checked radio button, 211 to 213, or 0 when none was checked.
  int speed = 0;
  // Selected indexes; -1 means no selection, the same value the controls report for it.
  int combo = -1, list = -1;

  // Resets field by field because the mutex cannot be assigned over; a field added to the struct
  // has to be added here too, or it carries over into the next dialog.
  void clear() {
    std::lock_guard guard(lock);
    initParam = 0;
    commands.clear();
    changedRows.clear();
    name.clear();
    password.clear();
    comboText.clear();
    editableText.clear();
    sound = false;
    speed = 0;
    combo = list = -1;
  }
  bool saw(int id, int code) {
    std::lock_guard guard(lock);
    for (const auto& [i, c] : commands)
      if (i == id && c == code) return true;
    return false;
  }
};

// A static inside an inline function is one object for the whole program, so every source file
// that includes this header shares the same log.
inline FormLog& formLog() {
  static FormLog log;
  return log;
}

inline plat::INT_PTR formProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
  using namespace plat;
  FormLog& log = formLog();
  switch (message) {
    case WM_INITDIALOG: {
      {
        // The lock is held for this store alone. The messages sent below can make a control notify
        // the dialog, which enters formProc again on this thread, and its lock would then
        // deadlock.
        std::lock_guard guard(log.lock);
        log.initParam = lParam;
      }
      for (const char* speed : {"Modem", "ISDN", "LAN"})
        sendDlgItemMessage(dialog, 230, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(speed));
      sendDlgItemMessage(dialog, 231, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("irc.local"));
      for (const char* room : {"Lobby", "Den", "Attic"})
        sendDlgItemMessage(dialog, 240, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(room));
      char name[] = "Player", score[] = "Score";
      LVCOLUMN column;
      column.mask = LVCF_TEXT | LVCF_WIDTH;
      column.width = 100;
      column.text = name;
      sendDlgItemMessage(dialog, 250, LVM_INSERTCOLUMN, 0, reinterpret_cast<LPARAM>(&column));
      column.text = score;
      sendDlgItemMessage(dialog, 250, LVM_INSERTCOLUMN, 1, reinterpret_cast<LPARAM>(&column));
      const char* rows[][2] = {{"ann", "12"}, {"bob", "7"}};
      // The row has to exist before its second column can be set: LVM_INSERTITEM brings the name,
      // then LVM_SETITEMTEXT with subItem 1 the score.
      for (int i = 0; i < 2; ++i) {
        LVITEM item;
        item.mask = LVIF_TEXT;
        item.item = i;
        item.text = const_cast<char*>(rows[i][0]);
        sendDlgItemMessage(dialog, 250, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item));
        item.subItem = 1;
        item.text = const_cast<char*>(rows[i][1]);
        sendDlgItemMessage(dialog, 250, LVM_SETITEMTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
      }
      return 1;
    }
    case WM_COMMAND: {
      const int id = loWord(wParam), code = hiWord(wParam);
      // Held until the case returns, so the calls below must not bring a WM_COMMAND or WM_NOTIFY
      // back to this dialog.
      std::lock_guard guard(log.lock);
      log.commands.emplace_back(id, code);
      if (id == IDOK || id == IDCANCEL) {
        log.name = getDlgItemText(dialog, 201);
        log.password = getDlgItemText(dialog, 202);
        log.sound = isDlgButtonChecked(dialog, 220) == BST_CHECKED;
        for (int radio = 211; radio <= 213; ++radio)
          if (isDlgButtonChecked(dialog, radio) == BST_CHECKED) log.speed = radio;
        log.combo = static_cast<int>(sendDlgItemMessage(dialog, 230, CB_GETCURSEL, 0, 0));
        log.comboText = getDlgItemText(dialog, 230);
        log.editableText = getDlgItemText(dialog, 231);
        log.list = static_cast<int>(sendDlgItemMessage(dialog, 240, LB_GETCURSEL, 0, 0));
        // Comes after the fields are stored, while the controls still exist. The id becomes the
        // result of a modal call, so Cancel gives IDCANCEL.
        endDialog(dialog, id);
      }
      return 1;
    }
    case WM_NOTIFY: {
      const auto* notice = reinterpret_cast<const NMLISTVIEW*>(lParam);
      // The code is tested first because the fields after the header mean something only for a
      // list view notice. A row losing its selection also sends LVN_ITEMCHANGED and is passed over
      // here.
      if (notice->hdr.code == LVN_ITEMCHANGED && (notice->newState & LVIS_SELECTED)) {
        std::lock_guard guard(log.lock);
        log.changedRows.push_back(notice->item);
      }
      return 1;
    }
    default:
      return 0;
  }
}

}  // namespace dialog_test
