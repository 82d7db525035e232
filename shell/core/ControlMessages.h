#pragma once
// Messages of the standard edit and button controls, under their classic
// names and numbers, for the dialog-control helpers. plat's dialog seam will
// define the same; until then they live here, inside namespace shell::controls
// so the two never clash.

#include "plat/types.h"

namespace shell::controls {

constexpr plat::UINT EM_SETSEL = 0x00B1;     // wParam start, lParam end (-1: to the end)
constexpr plat::UINT EM_LIMITTEXT = 0x00C5;  // wParam the most characters
constexpr plat::UINT BM_GETCHECK = 0x00F0;
constexpr plat::UINT BM_SETCHECK = 0x00F1;  // wParam BST_CHECKED or BST_UNCHECKED
constexpr plat::WPARAM BST_UNCHECKED = 0;
constexpr plat::WPARAM BST_CHECKED = 1;

}  // namespace shell::controls
