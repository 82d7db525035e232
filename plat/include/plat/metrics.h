#pragma once
// Sizes of the window system's parts, the window rectangle grown from a
// client rectangle, the desktop's work area and the dialog base units.
//
// The frame parts are fixed (this window system has one look): a border of
// 1 pixel, a dialog frame of 3, a sizing frame of 4, a caption of 19 (its
// buttons 17 x 15), a client edge of 2, scroll bars 16 wide, with 16-pixel
// arrows. The screen's size is the current display mode's (display.h).

#include "plat/types.h"

namespace plat {

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CYVTHUMB = 9;
constexpr int SM_CXHTHUMB = 10;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXCURSOR = 13;
constexpr int SM_CYCURSOR = 14;
constexpr int SM_CYVSCROLL = 20;
constexpr int SM_CXHSCROLL = 21;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
constexpr int SM_CXSIZE = 30;
constexpr int SM_CYSIZE = 31;
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYEDGE = 46;
constexpr int SM_CXSMICON = 49;
constexpr int SM_CYSMICON = 50;
constexpr int SM_CXFULLSCREEN = 16;
constexpr int SM_CYFULLSCREEN = 17;

// The metric's value; 0 for an index it does not know.
int getSystemMetrics(int index);

// Grows rect (a client rectangle) to the window rectangle that a window of
// these styles needs around it (scroll bars not counted, as they come and go;
// no menu bars exist here, so menu is ignored). Always succeeds for a rect.
BOOL adjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);

constexpr UINT SPI_GETWORKAREA = 0x0030;
// SPI_GETWORKAREA: *(RECT*)param receives the desktop's work area (the screen
// less what the desktop reserves, such as panels), in screen coordinates.
// Other actions are refused (FALSE).
BOOL systemParametersInfo(UINT action, UINT uiParam, void* param, UINT winIni);

// The dialog base units: the average character width (low word) and height
// (high word) of the system font, 8 x 16. A dialog unit is a quarter of the
// width and an eighth of the height.
LONG getDialogBaseUnits();

}  // namespace plat
