/*
 * Minimizes the control's parent window if the shell is full-screen, then logs the link and opens
 * it.
 */
#include "app/ZEVshellHTMLDisplay.h"

#include "app/StartupMilestones.h"
#include "core/ShellCore.h"
#include "plat/window.h"

namespace shell {

void ZEVshellHTMLDisplay::OpenURL(const std::string& url, bool now) {
  if (ShellIsFullScreen() && GetHwnd()) {
    if (plat::HWND parent = plat::getParent(GetHwnd())) plat::showWindow(parent, plat::SW_MINIMIZE);
  }
  // The log leaves out the query; without a '?' find gives npos and substr keeps the whole
  // address.
  LogMilestone("Opening " + url.substr(0, url.find('?')) + " in the browser.");
  html::HTMLDisplay::OpenURL(url, now);
}

}  // namespace shell
