#pragma once
// AdHook: puts the ads into the service's pages. Every image inside an A
// element whose hook is "AdHook" shows the current banner and links to its
// advertiser; a click on such an image starts the click-through instead of
// following the link in the control. Text runs of such links are registered
// and do nothing. The hook owns the ad manager, which fetches the ads.
//
// A banner reaches the hook on the ad manager's worker thread (through the
// application's ad callback): QueueAd keeps it and posts WM_SHELL_SHOW_AD to
// the hidden shell window, whose procedure calls ShowQueuedAd on the UI
// thread, where the page's elements live. Only the newest banner waits; one
// that arrives after Stop is dropped.
//
// Threads: Register, Unregister, OnClick, ShowAd, ShowQueuedAd, BannerMode,
// Pause, Resume and Stop on the UI thread; QueueAd on any thread. The hook's
// lock guards the element table, the waiting banner and the stopped flag,
// and is never held while the ad manager's lock is taken.

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "ads/AdShell.h"
#include "ads/ZEVadMgr.h"
#include "html/Hook.h"

namespace shell::ads {

class AdHook : public html::HyperlinkHook {
 public:
  static constexpr const char* kHookName = "AdHook";
  static constexpr const char* kCacheName = "AdCache";
  // The sponsor movie is fetched once.
  static constexpr int32_t kSponsorFrequency = 999999;

  // Sets the ad manager up from shell.cfg: its one ad server, its
  // connections, the ad types, and the sponsor or the banner configuration.
  explicit AdHook(AdShell& shell);
  AdHook(AdShell& shell, const ZEVadMgr::Timings& timings);
  ~AdHook() override;

  // Accepted without effect: the ads always use the "AdCache" folder.
  void SetCacheName(const std::string& name) {}

  int Register(html::DocumentHyperlinkElement* element, html::DocumentOwner* display,
               const std::string& hookParam) override;
  void Unregister(int id, html::DocumentHyperlinkElement* element, html::DocumentOwner* display) override;
  bool OnClick(html::DocumentElement* element, html::DocumentOwner* display) override;

  // Loads the file into every registered image and gives it the link;
  // every display that holds one is redrawn. The third text is not used.
  void ShowAd(const std::string& file, const std::string& link, const std::string& third = "");
  // Any thread: keeps the banner and posts WM_SHELL_SHOW_AD to the hidden
  // shell window. False when the hook has stopped or the post failed.
  bool QueueAd(const std::string& file, const std::string& link, const std::string& third = "");
  // On WM_SHELL_SHOW_AD: shows the waiting banner, if any.
  void ShowQueuedAd();

  // Banner rotation from shell.cfg, inactive until resumed; sets paused.
  void BannerMode();
  void Pause();
  void Resume(int flag);
  // Ends the rotation for good; later ads are ignored.
  void Stop();

  ZEVadMgr& Manager() { return manager_; }
  size_t RegisteredElements() const;
  bool IsPaused() const { return paused_; }

 private:
  void Setup();

  AdShell& shell_;
  ZEVadMgr manager_;
  mutable std::mutex lock_;
  std::map<html::DocumentHyperlinkElement*, html::DocumentOwner*> elements_;
  struct QueuedAd {
    std::string file, link;
  };
  std::optional<QueuedAd> queued_;
  bool stopped_ = false;
  bool paused_ = false;
};

}  // namespace shell::ads
