// The export table of Vimbo.so: the host binds the five calls by their
// decorated names; the entry keeps the module's own handle.

#include "plat/module.h"
#include "vimbo/host/vimbo_play.h"

namespace {

plat::BOOL VimboEntry(plat::HMODULE self, plat::DWORD) {
  vimbo::SetModuleInstance(self);
  return 1;
}

}  // namespace

ZEV_MODULE_EXPORTS_WITH_ENTRY(VimboEntry,
                              {nullptr, "?VimboStartup@@YGHXZ", 0, vimbo::VimboStartup},
                              {nullptr, "?VimboShutdown@@YGXXZ", 0, vimbo::VimboShutdown},
                              {nullptr, "?VimboBeginPlay@@YGHPAXHPAUHWND__@@PAUtagRECT@@HP6GXH@Z@Z", 0,
                               vimbo::VimboBeginPlay},
                              {nullptr, "?VimboEndPlay@@YAXXZ", 0, vimbo::VimboEndPlay},
                              {nullptr, "?VimboIsPlaying@@YGHXZ", 0, vimbo::VimboIsPlaying});
