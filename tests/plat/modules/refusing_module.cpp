// A module whose entry procedure refuses to start.
#include "plat/module.h"

namespace {
plat::BOOL entry(plat::HMODULE, plat::DWORD reason) { return reason == plat::DLL_PROCESS_ATTACH ? 0 : 1; }
int unused() { return 0; }
}  // namespace

ZEV_MODULE_EXPORTS_WITH_ENTRY(entry, {"Unused", nullptr, 0, unused});
