// Registers the dialog class and the control classes, once, on the first
// window made in the process (so a control can be made by name anywhere).

#include "controls/ControlClasses.h"

#include <mutex>

#include "controls/ControlBase.h"
#include "plat/controls.h"
#include "plat/cursor.h"
#include "plat/dialog.h"

namespace plat {

namespace detail {

void registerBuiltinClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct Entry {
      const char* name;
      WNDPROC proc;
      int extra;
      UINT style;
    };
    const Entry entries[] = {
        {kDialogClass, dialogWindowProc(), DLGWINDOWEXTRA, 0},
        {kStaticClass, staticWindowProc(), kControlExtraBytes, CS_DBLCLKS},
        {kButtonClass, buttonWindowProc(), kControlExtraBytes, CS_DBLCLKS},
        {kEditClass, editWindowProc(), kControlExtraBytes, 0},
        {kComboBoxClass, comboBoxWindowProc(), kControlExtraBytes, 0},
        {kListBoxClass, listBoxWindowProc(), kControlExtraBytes, CS_DBLCLKS},
        {kListViewClass, listViewWindowProc(), kControlExtraBytes, CS_DBLCLKS},
        {kProgressClass, progressWindowProc(), kControlExtraBytes, 0},
    };
    for (const Entry& e : entries) {
      WindowClass wc;
      wc.className = e.name;
      wc.windowProc = e.proc;
      wc.windowExtraBytes = e.extra;
      wc.style = e.style;
      wc.cursor = loadCursor(nullptr, e.proc == editWindowProc() ? IDC_IBEAM : IDC_ARROW);
      (void)registerClass(wc);  // a program that registered the name first keeps its own
    }
  });
}

}  // namespace detail

void initCommonControls() { detail::registerBuiltinClasses(); }

}  // namespace plat
