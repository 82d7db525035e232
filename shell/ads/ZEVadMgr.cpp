/*
 * Runs the ad rotation as a chain of fetches on a worker thread. Configure stores the settings and
 * only requests a fetch; Work picks the request up and pumps the exchange, whose callbacks advance
 * the chain. HandleResponse goes back to SendRequest for redirects and ad pages, or on to Show,
 * which waits for the go event, offers the ad, restarts the timer and begins the next fetch
 * itself. Failures feed one counter that decides between retrying, offering the empty ad and
 * stopping. lock_ is released before a pause or a new request.
 */
#include "ads/ZEVadMgr.h"

#include <algorithm>

#include "ads/AdLink.h"
#include "ads/AdPage.h"
#include "ads/AdReply.h"
#include "ads/AdRequest.h"
#include "ads/SetCookie.h"
#include "core/ShellFolder.h"
#include "core/ShellLog.h"
#include "plat/fileio.h"
#include "plat/thread.h"
#include "plat/timer.h"

namespace shell::ads {

namespace {

// The last ad server tried after a failed connect, for the whole process.
std::atomic<size_t> serverIndex{0};

std::string WithoutBlanks(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}

// Logged addresses leave out their query.
std::string ForLog(const ServerAddress& server, const std::string& path) {
  return AddressText(server, path.substr(0, path.find('?')));
}

}  // namespace

ZEVadMgr::ZEVadMgr(AdShell& shell) : ZEVadMgr(shell, Timings{}) {}

ZEVadMgr::ZEVadMgr(AdShell& shell, const Timings& timings)
    : AdExchange({kMaxReplyBytes, timings.connectTimeout, timings.inactivity, timings.openPause}),
      shell_(shell),
      timings_(timings),
      userAgent_(shell.UserAgent()),
      goEvent_(plat::createEvent(false, true)),
      stopEvent_(plat::createEvent(false, false)) {}

ZEVadMgr::~ZEVadMgr() {
  // The worker uses the members: it goes first, before any of them.
  Stop();
  {
    // Show on the worker starts this timer, so the worker is told to stop first; the events are
    // closed afterwards because an expiry sets the go event.
    std::lock_guard<std::mutex> hold(lock_);
    timer_.Kill();
  }
  plat::closeHandle(goEvent_);
  plat::closeHandle(stopEvent_);
}

void ZEVadMgr::AddAdServer(const ServerAddress& server) {
  std::lock_guard<std::mutex> hold(lock_);
  adServers_.push_back(server);
}

void ZEVadMgr::AddAdType(const std::string& extension, const std::string& contentType) {
  const std::string lowerExtension = LowerCase(extension);
  // The extension becomes part of cached file names.
  if (lowerExtension.empty() || !std::all_of(lowerExtension.begin(), lowerExtension.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
      }))
    return;
  std::lock_guard<std::mutex> hold(lock_);
  adTypes_[LowerCase(contentType)] = lowerExtension;
}

void ZEVadMgr::Configure(const Configuration& configuration) {
  // Inactive settings or a frequency of 0 create no thread, so SetActive(false) on a fresh manager
  // merely stores values. Start comes before the lock is taken.
  if (!IsRunning() && configuration.active && configuration.frequency != 0)
    (void)Start(&ZEVadMgr::WorkerMain, this, plat::THREAD_PRIORITY_BELOW_NORMAL);
  std::lock_guard<std::mutex> hold(lock_);
  const bool wasOn = active_ && frequency_ > 0;
  active_ = configuration.active;
  tags_ = WithoutBlanks(configuration.tags.substr(0, 255));
  frequency_ = configuration.frequency;
  cacheName_ = configuration.cacheName.substr(0, 255);
  const bool isOn = active_ && frequency_ > 0;
  // Only the change from off to on requests a fetch. New tags or a new frequency during a running
  // rotation are picked up by the next StartFetch and the next Show.
  if (!wasOn && isOn && !timer_.Exists()) {
    // A stop left from an earlier deactivation must not end the rotation
    // that starts now.
    plat::resetEvent(stopEvent_);
    plat::setEvent(goEvent_);
    // The worker alone drives the connections: it starts the fetch.
    fetchRequested_ = true;
  }
  if (timer_.Exists() && !active_) {
    plat::setEvent(stopEvent_);
    timer_.Kill();
  }
}

void ZEVadMgr::SetActive(bool active) {
  Configuration configuration;
  {
    std::lock_guard<std::mutex> hold(lock_);
    configuration = Configuration{active, tags_, frequency_, cacheName_};
  }
  // Called with the lock released, because Configure takes the same non-recursive mutex.
  Configure(configuration);
}

void ZEVadMgr::Stop() {
  // A fetch that waits to show its ad waits on the stop event: it must end
  // as well, or the worker would outlive the hook that owns it.
  plat::setEvent(stopEvent_);
  ZEVworkerThread::Stop(1000);
}

bool ZEVadMgr::RotationTimerExists() const {
  std::lock_guard<std::mutex> hold(lock_);
  return timer_.Exists();
}

std::string ZEVadMgr::CacheFolder() const { return GetAdCacheFolder(); }

plat::DWORD ZEVadMgr::WorkerMain(void* self) {
  static_cast<ZEVadMgr*>(self)->Work();
  return 0;
}

void ZEVadMgr::Work() {
  while (ShouldRun()) {
    bool start = false;
    {
      std::lock_guard<std::mutex> hold(lock_);
      // A request made while a fetch is under way stays pending and is looked at again on the next
      // turn.
      start = fetchRequested_ && !fetchUnderWay_;
    }
    if (start) StartFetch();
    PumpOnce();
  }
  SignalDone();
}

// Begins a fetch from a fresh copy of the tags and the first ad server. Clearing the hops and the
// link keeps a previous ad's page from lending its link to an ad file reached without a page.
void ZEVadMgr::StartFetch() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    fetchRequested_ = false;
    requestPath_ = tags_;
    currentServer_ = adServers_.empty() ? ServerAddress{} : adServers_.front();
  }
  fetchUnderWay_ = true;
  hops_ = 0;
  adLink_.clear();
  SendRequest();
}

void ZEVadMgr::SendRequest() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Each hop passes here, so a deactivation ends the fetch before its next request, without
    // counting a failure.
    if (!active_) {
      fetchUnderWay_ = false;
      return;
    }
  }
  // Host and path may come from a redirect or an ad page, so they are checked on every hop before
  // they are written into the request text.
  if (!IsSafeHostName(currentServer_.host) || !IsSafeRequestPath(requestPath_)) {
    WriteShellLog("Ad request refused: no usable ad server or path");
    FailAndRetry();
    return;
  }
  const std::string cookie = shell_.Cookies().Get(currentServer_.host, requestPath_);
  request_ = BuildAdRequest(requestPath_, currentServer_.host, shell_.ContactAddress(), userAgent_, cookie);
  OpenConnection();
}

void ZEVadMgr::OpenConnection() {
  if (OpenExchange(currentServer_, request_) == OpenResult::kFailed) OnConnectFailed();
}

// Moves on to the next ad server with the same request. The sixth counted failure ends the fetch
// instead and clears fetchUnderWay_, so that Work can take a later request.
void ZEVadMgr::OnConnectFailed() {
  CountFailure();
  if (failureCount_ >= kStopAfter) {
    fetchUnderWay_ = false;
    return;
  }
  std::vector<ServerAddress> servers;
  {
    // Copied so that the pauses and connects below run without the lock.
    std::lock_guard<std::mutex> hold(lock_);
    servers = adServers_;
  }
  if (std::find(servers.begin(), servers.end(), currentServer_) == servers.end()) {
    // A server named by a redirect: start again from the ad servers.
    if (SleepUnlessStopped(timings_.retryPause)) StartFetch();
    return;
  }
  // With three servers and serverIndex at 2, index becomes 3 and wraps to 0 after roundPause; from
  // 0 it goes to 1 with no pause here.
  size_t index = serverIndex + 1;
  if (index >= servers.size()) {
    index = 0;
    if (!SleepUnlessStopped(timings_.roundPause)) return;
  }
  serverIndex = index;
  currentServer_ = servers[index];
  // The request text stays as it was.
  OpenConnection();
}

void ZEVadMgr::OnExchangeClosed(int state) {
  if (state == connmgr::CS_CLOSING && !TimedOut() && !Oversized() && HandleResponse()) {
    // A handled reply takes back one failure, not all: after three failures and one good reply the
    // count is 2. Redirects and ad pages that are followed count as good replies too.
    if (failureCount_ > 0) --failureCount_;
  } else {
    FailAndRetry();
  }
}

void ZEVadMgr::CountFailure() {
  ++failureCount_;
  if (failureCount_ >= kEmptyAdAfter && adsVisible_) {
    adsVisible_ = false;
    shell_.OfferSponsorAd("", "", "");
  }
}

// Failures one to five pause and start over from the first ad server; the sixth leaves the worker
// idle until a new request.
void ZEVadMgr::FailAndRetry() {
  CountFailure();
  if (failureCount_ < kStopAfter) {
    if (SleepUnlessStopped(timings_.retryPause)) StartFetch();
    return;
  }
  fetchUnderWay_ = false;
}

bool ZEVadMgr::HandleResponse() {
  const AdReply reply = ReadAdReply(Reply());
  if (!reply.valid) return false;
  if (reply.status == 301 || reply.status == 302) {
    // Redirects and ad pages share this count: the fifth hop is followed, the sixth makes hops_ 6
    // and is refused.
    if (++hops_ > kMaxHops) {
      WriteShellLog("Ad refused: too many redirects");
      return false;
    }
    const std::optional<std::string> location = HeaderValue(reply, "location");
    if (!location) return false;
    const std::optional<AdTarget> target = SplitAdAddress(*location, currentServer_);
    if (!target) return false;
    currentServer_ = target->server;
    requestPath_ = target->path;
    SendRequest();
    return true;
  }
  if (reply.status != 200) return false;
  // Read from 200 replies only, not from redirects. A refused cookie is logged and the ad is still
  // used.
  if (const std::optional<std::string> setCookie = HeaderValue(reply, "set-cookie")) {
    if (!shell_.Cookies().SetFromReply(*setCookie, currentServer_.host))
      WriteShellLog("Ad server cookie refused for " + currentServer_.host);
  }
  contentType_ = MediaTypeOf(HeaderValue(reply, "content-type").value_or(""));
  if (contentType_ == "text/html") return reply.hasBody && ReadPage(std::string(reply.body));
  if (!reply.hasBody) return false;
  return StoreAndShow(std::string(reply.body));
}

bool ZEVadMgr::ReadPage(const std::string& page) {
  const std::optional<AdPage> ad = ReadAdPage(page, currentServer_);
  if (!ad) {
    WriteShellLog("Ad page not read: " + ForLog(currentServer_, requestPath_));
    return false;
  }
  // Kept in a member because the ad file usually arrives in a later exchange, whose reply no
  // longer holds the link.
  adLink_ = ad->link;
  const std::optional<AdTarget> target = SplitAdAddress(ad->mediaAddress, currentServer_);
  if (!target) return false;
  const std::string extension = PathExtension(target->path);
  // A cached file is shown without a request and uses up no hop. Without a known extension the
  // cache cannot be asked, and the file is fetched.
  if (!extension.empty()) {
    const std::string cached = AdCache(CacheFolder()).FileFor(AddressText(target->server, target->path), extension);
    if (!cached.empty() && plat::fileExists(cached)) return Show(cached, adLink_);
  }
  if (++hops_ > kMaxHops) return false;
  currentServer_ = target->server;
  requestPath_ = target->path;
  SendRequest();
  return true;
}

bool ZEVadMgr::StoreAndShow(const std::string& body) {
  // The content type must be registered either way, but a known extension in the path wins. With
  // gif and jpg registered, /a.gif sent as image/jpeg is stored as gif, while /a takes the
  // extension of its content type. PathExtension locks for itself, so it runs before the lock
  // here.
  std::string extension = PathExtension(requestPath_);
  if (extension.empty()) {
    std::lock_guard<std::mutex> hold(lock_);
    auto it = adTypes_.find(contentType_);
    if (it == adTypes_.end()) return false;
    extension = it->second;
  } else {
    std::lock_guard<std::mutex> hold(lock_);
    if (adTypes_.find(contentType_) == adTypes_.end()) return false;
  }
  std::string file;
  if (!AdCache(CacheFolder()).Store(AddressText(currentServer_, requestPath_), extension, body, file)) return false;
  return Show(file, adLink_);
}

std::string ZEVadMgr::PathExtension(const std::string& path) const {
  const std::string_view plain = PathOfRequest(path);
  const size_t dot = plain.rfind('.');
  const size_t slash = plain.find_last_of("/\\");
  // In /v1.2/banner the last dot is at 3 and the last slash at 5, so the dot belongs to a folder
  // and there is no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return std::string();
  const std::string extension = LowerCase(plain.substr(dot + 1));
  std::lock_guard<std::mutex> hold(lock_);
  for (const auto& [type, known] : adTypes_)
    if (known == extension) return extension;
  return std::string();
}

// Returns true even when nothing is shown: the fetch itself worked, and a stop or deactivation
// must not count as a failure.
bool ZEVadMgr::Show(const std::string& file, const std::string& link) {
  // Waits for the go event (activation, or the rotation timer), in slices,
  // so that a worker asked to stop never waits on.
  const plat::HANDLE events[2] = {goEvent_, stopEvent_};
  plat::DWORD result = plat::WAIT_TIMEOUT;
  while (result == plat::WAIT_TIMEOUT) {
    if (!ShouldRun()) {
      fetchUnderWay_ = false;
      return true;
    }
    result = plat::waitForMultipleObjects(2, events, false, 100);
  }
  bool show = false;
  uint32_t periodMs = 0;
  {
    std::lock_guard<std::mutex> hold(lock_);
    timer_.Kill();
    // Settings are read again under the lock, since they may have changed during the wait.
    show = result == plat::WAIT_OBJECT_0 && active_ && frequency_ != 0;
    if (show) {
      // Seconds to milliseconds in 64 bits, held to the longest timer.
      const uint64_t period = uint64_t(uint32_t(frequency_)) * timings_.perFrequencySecond;
      // A frequency of 30 gives 30 * 1000 = 30000 ms. From 4294968 seconds on the product would no
      // longer fit 32 bits.
      periodMs = uint32_t(std::min<uint64_t>(period, plat::kTimerMaximumMs));
    }
  }
  if (!show) {
    fetchUnderWay_ = false;
    return true;
  }
  shell_.OfferSponsorAd(file, link, "");
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Started after the callback, so the period runs from the ad just offered. active_ is tested
    // again because a deactivation may have come during the callback.
    if (active_ && !timer_.Start(shell_.HiddenWindow(), periodMs, goEvent_))
      WriteShellLog("Ad rotation: no timer on the shell window");
  }
  // Fetches the next ad ahead of time; it then waits in its own Show for the timer's expiry.
  StartFetch();
  return true;
}

}  // namespace shell::ads
