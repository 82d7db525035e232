#pragma once
// AdShell: what the ad hook, the ad manager and the click-through need of the
// rest of the shell. The shell core implements it (its hidden window, its
// shell.cfg values, its cookie store, the application's ad callback and the
// start of a click-through); tests implement it with a window of their own.
//
// Threads: every call may come from any thread (the ad manager's worker, a
// click-through thread, the UI thread); an implementation answers from
// values that do not change once the ads have started, or under its own lock.

#include <cstdint>
#include <string>

#include "ads/CookieStore.h"
#include "plat/types.h"

namespace shell::ads {

// The shell.cfg values of the ads.
struct AdShellConfig {
  std::string adServer;         // "host" or "host:port"
  std::string bannerTags;       // the ad server's entry point for banners
  std::string sponsorTags;      // ... for the sponsor movie; empty: banners only
  int32_t bannerFrequency = 0;  // seconds between banners
};

// The From header's address when the shell sets none.
inline constexpr const char* kDefaultAdContactAddress = "member@zevnet.example";

class AdShell {
 public:
  virtual ~AdShell() = default;

  // The hidden shell window: the rotation timer runs on it, and the banner
  // message (WM_SHELL_SHOW_AD) is posted to it.
  virtual plat::HWND HiddenWindow() = 0;
  // The hidden window's title, sent as the user agent of ad requests.
  virtual std::string UserAgent() = 0;
  virtual AdShellConfig Config() = 0;
  // The contact address sent in the From header of ad requests.
  virtual std::string ContactAddress() { return kDefaultAdContactAddress; }
  // The shell core's cookie store.
  virtual CookieStore& Cookies() = 0;
  // The application's ad callback (the ad manager's worker thread): an ad
  // file (an image, or a movie with ".swf" in its name) and its link, or
  // both empty when the ads gave up; the third text is always empty.
  // Banners go on to AdHook::QueueAd.
  virtual int OfferSponsorAd(const std::string& file, const std::string& link, const std::string& third) = 0;
  // An ad was clicked (the UI thread): the shell minimizes a full-screen
  // main window and starts the click-through (StartAdLinkThread).
  virtual void OpenAdLink(const std::string& link) = 0;
};

}  // namespace shell::ads
