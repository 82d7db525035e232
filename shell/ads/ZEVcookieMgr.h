#pragma once
// ZEVcookieMgr: the click-through of one ad. When the cookie store has a
// cookie for the ad's link, the link is requested with that cookie on a
// worker thread of its own (at most kMaxAttempts requests), and the page the
// ad server points to (a redirect's location, or the first image address of
// an HTML reply) is opened in the user's browser. Without a cookie the link
// is opened in the browser at once.
//
// Only web links (http, https) reach the browser; a reply that points
// anywhere else ends the click-through with nothing opened. Each attempt
// ends after the silence time-out, so a server that never answers cannot
// hold the click's thread for ever.
//
// The manager keeps nothing of the shell: what it needs is copied into its
// context when the click is made, so a click-through still running at
// shutdown touches nothing that is gone.
//
// Threads: Open on the click-through thread (AdLinkThread.h); the exchange
// on the worker, which sends even the first request itself.

#include <atomic>
#include <string>

#include "ads/AdExchange.h"
#include "ads/AdLink.h"
#include "ads/AdShell.h"

namespace shell::ads {

// What a click-through takes from the shell when the ad is clicked.
struct AdClickContext {
  std::string cookie;     // the cookie store's cookie for the link's host and path
  std::string userAgent;  // the hidden window's title
  std::string contact;    // the From address
  plat::HWND owner = nullptr;
};

// The context for a click on link (the cookie looked up in the shell's store).
AdClickContext MakeAdClickContext(AdShell& shell, const std::string& link);

class ZEVcookieMgr : public AdExchange {
 public:
  static constexpr int kMaxAttempts = 3;
  // A click-through reply is a redirect or a small page.
  static constexpr size_t kMaxReplyBytes = size_t{256} << 10;

  explicit ZEVcookieMgr(const AdClickContext& context, const Limits& limits = DefaultLimits());
  ~ZEVcookieMgr() override;

  // Call after Init succeeded. Without a cookie the link goes to the browser.
  void Open(const std::string& link);

  int Attempts() const { return attempts_; }
  static Limits DefaultLimits() { return Limits{kMaxReplyBytes, 20000, 8000, 100}; }

 private:
  void OnConnectFailed() override;
  void OnExchangeClosed(int state) override;
  static plat::DWORD WorkerMain(void* self);
  void Work();
  void SendRequest();
  bool HandleResponse();
  // Opens a reply's address in the browser (a path on the link's server made
  // absolute first); a refused address ends the click-through all the same.
  void OpenPage(const std::string& address);

  const AdClickContext context_;
  ServerAddress server_;
  std::string path_;
  std::atomic<int> attempts_{0};
  bool done_ = false;
};

}  // namespace shell::ads
