#pragma once
// Opening the service's pages in the user's web browser, through plat's link
// opener: the address goes to the browser as one argument of its own, and
// only http and https addresses are opened.

#include <string>
#include <string_view>

#include "plat/types.h"

namespace shell {

// The help page of the service (string 181 names the same address).
inline constexpr const char* kHelpPageURL = "http://www.zevnet.example/help/";

// True when the browser was asked to open url. owner, newWindow and show
// are the caller's wishes; the browser decides how it shows the page.
bool OpenInBrowser(plat::HWND owner, std::string_view url, bool newWindow, int show);

// String 112.
std::string GetHomePageURL();
// The home page and the help page, in a new browser window shown normally.
bool OpenHomePage(plat::HWND owner);
bool OpenHelpPage(plat::HWND owner);

}  // namespace shell
