#pragma once
// The click-through of one ad on a thread of its own: a ZEVcookieMgr is made,
// its connections started, the link opened (Open), and the thread waits for
// the manager's worker to finish before it deletes the manager.

#include <string>

#include "ads/AdShell.h"
#include "ads/ZEVcookieMgr.h"

namespace shell::ads {

// The thread's work, on the calling thread.
void RunAdClickThrough(const AdClickContext& context, const std::string& link,
                       const AdExchange::Limits& limits = ZEVcookieMgr::DefaultLimits());

// Takes the click's context from the shell (on the calling thread) and
// starts the thread, detached; false when no thread could be started. The
// thread uses nothing of the shell afterwards.
bool StartAdLinkThread(AdShell& shell, const std::string& link,
                       const AdExchange::Limits& limits = ZEVcookieMgr::DefaultLimits());

}  // namespace shell::ads
