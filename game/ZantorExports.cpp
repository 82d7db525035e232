// The export table of Zantor.so: the shell finds the two entry points by
// name; the screen window's procedure is exported too.

#include "duvo/gfx/WinScreenCanvas.h"
#include "game/core/ClientDLL.h"
#include "plat/module.h"

ZEV_MODULE_EXPORTS({"ClientDLLstart", nullptr, 0, ClientDLLstart}, {"ClientDLLstop", nullptr, 0, ClientDLLstop},
                   {"WinScreenCanvas::WindowProc", nullptr, 0, WinScreenCanvas::WindowProc});
