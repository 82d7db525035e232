#pragma once
// The procedures of the built-in classes, for their registration.

#include "plat/types.h"

namespace plat::detail {

WNDPROC staticWindowProc();
WNDPROC buttonWindowProc();
WNDPROC editWindowProc();
WNDPROC comboBoxWindowProc();
WNDPROC listBoxWindowProc();
WNDPROC listViewWindowProc();
WNDPROC progressWindowProc();
WNDPROC dialogWindowProc();
bool isButtonControl(HWND hwnd);
bool isEditControl(HWND hwnd);
bool isStaticControl(HWND hwnd);
// The drop-down list of a combo box (a pop-up window of its own).
WNDPROC dropListWindowProc();
inline constexpr const char* kDropListClass = "ComboLBox";

}  // namespace plat::detail
