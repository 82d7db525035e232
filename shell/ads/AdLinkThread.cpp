/*
 * Runs one click-through from start to end, either on the calling thread or on a detached one that
 * owns copies of all it needs.
 */
#include "ads/AdLinkThread.h"

#include "TConnectionMgr.h"
#include "core/ShellLog.h"
#include "plat/sync.h"
#include "plat/thread.h"

namespace shell::ads {

void RunAdClickThrough(const AdClickContext& context, const std::string& link, const AdExchange::Limits& limits) {
  ZEVcookieMgr manager(context, limits);
  if (manager.Init() != connmgr::E_SUCCESS) {
    WriteShellLog("Ad click-through: no connections");
    return;
  }
  manager.Open(link);
  // The worker ends by itself: at most three attempts, each bounded.
  manager.Wait(plat::INFINITE);
}

bool StartAdLinkThread(AdShell& shell, const std::string& link, const AdExchange::Limits& limits) {
  const AdClickContext context = MakeAdClickContext(shell, link);
  // Captured by value, because the caller may return and drop its link and limits before the
  // thread reads them.
  plat::StartedThread thread = plat::startThread([context, link, limits]() -> plat::DWORD {
    RunAdClickThrough(context, link, limits);
    return 0;
  });
  if (!thread.handle) return false;
  plat::closeHandle(thread.handle);
  return true;
}

}  // namespace shell::ads
