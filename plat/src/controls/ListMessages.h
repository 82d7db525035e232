#pragma once
// Private messages between a combo box and its drop-down list.

#include "plat/messages.h"

namespace plat::detail {

// To a list: lParam the combo box it belongs to (its picks go there, not to a parent).
constexpr UINT kListSetCombo = WM_USER + 0x7F00;
// To a combo box from its list: wParam the index picked (a click or Enter),
// lParam 1 when the list should close.
constexpr UINT kComboPicked = WM_USER + 0x7F01;
// To a combo box from its list: the list lost the mouse or was dismissed.
constexpr UINT kComboDismissed = WM_USER + 0x7F02;
// To a list box: select wParam as a click on its row does (the automation's pick).
constexpr UINT kListPickRow = WM_USER + 0x7F03;

}  // namespace plat::detail
