// The export table of Zantor.so: the shell finds the two entry points by name.

#include "game/ClientDLL.h"
#include "plat/module.h"

ZEV_MODULE_EXPORTS({"ClientDLLstart", nullptr, 0, ClientDLLstart}, {"ClientDLLstop", nullptr, 0, ClientDLLstop});
