/*
 * Puts banners into registered page images and sends clicks on them to the shell. Register and
 * Unregister keep a table of elements, which ShowAd walks to load the file and set the link. A
 * banner from the manager's worker enters through QueueAd and leaves through ShowQueuedAd on the
 * UI thread. Stop raises a flag that QueueAd and ShowAd test under the same lock.
 */
#include "ads/AdHook.h"

#include <set>
#include <vector>

#include "ads/AdLink.h"
#include "ads/AdMessages.h"
#include "core/ShellLog.h"
#include "html/DocumentImageElement.h"
#include "html/HTMLDisplay.h"
#include "html/LinkInfo.h"
#include "html/StaticImage.h"
#include "plat/queue.h"

namespace shell::ads {

AdHook::AdHook(AdShell& shell) : shell_(shell), manager_(shell) { Setup(); }

AdHook::AdHook(AdShell& shell, const ZEVadMgr::Timings& timings) : shell_(shell), manager_(shell, timings) {
  Setup();
}

AdHook::~AdHook() { Stop(); }

// Both constructors finish here, with shell_ and manager_ already built. A failed Init is only
// logged, so the hook still registers elements and answers clicks.
void AdHook::Setup() {
  const AdShellConfig config = shell_.Config();
  manager_.AddAdServer(ServerAddress::Parse(config.adServer));
  if (manager_.Init() != connmgr::E_SUCCESS) WriteShellLog("Ads: the ad manager's connections could not start");
  manager_.AddAdType("gif", "image/gif");
  manager_.AddAdType("swf", "application/x-vimbo-movie");
  manager_.AddAdType("swf", "application/octet-stream");
  if (config.sponsorTags.empty()) {
    BannerMode();
  } else {
    manager_.Configure({true, config.sponsorTags, kSponsorFrequency, kCacheName});
  }
}

int AdHook::Register(html::DocumentHyperlinkElement* element, html::DocumentOwner* display,
                     const std::string& hookParam) {
  std::lock_guard<std::mutex> hold(lock_);
  // Registering an element again replaces its display instead of adding an entry. The id is 0 for
  // every element, so Unregister finds its entry by pointer alone.
  elements_[element] = display;
  return 0;
}

void AdHook::Unregister(int id, html::DocumentHyperlinkElement* element, html::DocumentOwner* display) {
  std::lock_guard<std::mutex> hold(lock_);
  elements_.erase(element);
}

size_t AdHook::RegisteredElements() const {
  std::lock_guard<std::mutex> hold(lock_);
  return elements_.size();
}

bool AdHook::OnClick(html::DocumentElement* element, html::DocumentOwner* display) {
  auto* image = dynamic_cast<html::DocumentImageElement*>(element);
  if (!image || !image->GetLink()) return false;
  const std::string link = image->GetLink()->GetHref();
  // Only an advertiser's web address is clicked through; whatever else the
  // page put there (before the first banner came) goes nowhere.
  if (IsWebLink(link)) shell_.OpenAdLink(link);
  return false;
}

void AdHook::ShowAd(const std::string& file, const std::string& link, const std::string& third) {
  // Displays are collected under the lock and redrawn after its release: the mutex is not
  // recursive, so a redraw that led back to Register or Unregister would deadlock.
  std::vector<html::DocumentOwner*> redraw;
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (stopped_) return;
    std::set<html::DocumentOwner*> seen;
    for (const auto& [element, owner] : elements_) {
      auto* imageElement = dynamic_cast<html::DocumentImageElement*>(element);
      auto* image = imageElement ? dynamic_cast<html::StaticImage*>(imageElement->GetImage()) : nullptr;
      auto* display = dynamic_cast<html::HTMLDisplay*>(owner);
      if (image && !file.empty()) {
        const plat::HWND window = display ? display->GetHwnd() : nullptr;
        const plat::HPALETTE palette = display ? display->Palette().Handle() : nullptr;
        // The link changes only after the file has loaded, so a failed load leaves the image's old
        // address in place.
        if (image->LoadFile(window, palette, file) && imageElement->GetLink() && IsWebLink(link))
          imageElement->GetLink()->SetHref(link);
      }
      // A display with three registered images comes up three times here but is redrawn once.
      if (seen.insert(owner).second) redraw.push_back(owner);
    }
  }
  for (html::DocumentOwner* owner : redraw)
    if (auto* display = dynamic_cast<html::HTMLDisplay*>(owner)) display->Redraw();
}

bool AdHook::QueueAd(const std::string& file, const std::string& link, const std::string& third) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (stopped_) return false;
    queued_ = QueuedAd{file, link};
  }
  // The page's elements belong to the UI thread: the banner goes there.
  return plat::postMessage(shell_.HiddenWindow(), WM_SHELL_SHOW_AD, 0, 0);
}

void AdHook::ShowQueuedAd() {
  std::optional<QueuedAd> ad;
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Empties the slot and releases the lock before ShowAd takes it again. When two posts follow
    // one another quickly, the first shows the newer banner and the second finds nothing.
    ad.swap(queued_);
  }
  if (ad) ShowAd(ad->file, ad->link);
}

void AdHook::BannerMode() {
  const AdShellConfig config = shell_.Config();
  manager_.Configure({false, config.bannerTags, config.bannerFrequency, kCacheName});
  // Lets the first Resume take effect. A sponsor setup leaves the flag false, so Resume returns at
  // once there until Pause has run.
  paused_ = true;
}

void AdHook::Pause() {
  if (paused_) return;
  paused_ = true;
  manager_.SetActive(false);
}

void AdHook::Resume(int flag) {
  if (!paused_) return;
  paused_ = false;
  manager_.SetActive(true);
}

void AdHook::Stop() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    stopped_ = true;
    queued_.reset();
  }
  // Outside the hook's lock: the manager takes its own.
  manager_.Stop();
}

}  // namespace shell::ads
