#include "core/BrowserLinks.h"

#include "core/ShellStrings.h"
#include "plat/spawn.h"
#include "plat/trace.h"
#include "plat/window.h"

namespace shell {

// Addresses come from pages and ad servers, so they never become part of a
// command line: plat hands the address to the opener as one argument and
// refuses everything but http and https.
bool OpenInBrowser(plat::HWND owner, std::string_view url, bool newWindow, int show) {
  const plat::SpawnResult result = plat::openLink(url);
  if (result.error != 0) plat::debugTracef("shell: the browser could not be asked to open a link (error %d)", result.error);
  return result.error == 0;
}

std::string GetHomePageURL() { return LoadShellString(kStringHomePage); }

bool OpenHomePage(plat::HWND owner) { return OpenInBrowser(owner, GetHomePageURL(), true, plat::SW_SHOWNORMAL); }

bool OpenHelpPage(plat::HWND owner) { return OpenInBrowser(owner, kHelpPageURL, true, plat::SW_SHOWNORMAL); }

}  // namespace shell
