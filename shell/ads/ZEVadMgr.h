#pragma once
// ZEVadMgr: fetches ads from the ad server, keeps their files in the ad
// cache and hands one ad at a time (a file and the advertiser's link) to the
// application's ad callback, paced by a rotation timer on the hidden shell
// window. It speaks HTTP/1.0 itself over raw connections of the connection
// manager, follows redirects, keeps the server's cookies and reads the
// server's HTML ad pages.
//
// One fetch at a time: a fetch asks the ad server's entry point (the tags),
// follows up to kMaxHops redirects and ad pages, stores the ad's file and
// waits for the go event (set at activation and by each expiry of the
// rotation timer) before it offers the ad; the next fetch starts at once and
// waits in its turn. After 3 failures in a row the callback gets the empty
// ad once; from 6 on the fetching stops until a configuration starts it.
//
// Threads: everything runs on the manager's worker thread, except Configure,
// SetActive, AddAdServer, AddAdType and Stop (the owner's thread, under the
// manager's lock) and the timer's expiry (the hidden window's thread), which
// only sets the go event. The connection manager is driven by the worker
// alone: a configuration that starts a fetch asks the worker for it. No other
// lock is taken while the manager's lock is held.
//
// Departures from the first design are listed in DEPARTURES.md.

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "ServerAddress.h"
#include "ads/AdCache.h"
#include "ads/AdExchange.h"
#include "ads/AdLink.h"
#include "ads/AdShell.h"
#include "ads/RotationTimer.h"

namespace shell::ads {

class ZEVadMgr : public AdExchange {
 public:
  // The rotation as the ad hook configures it.
  struct Configuration {
    bool active = false;
    std::string tags;        // up to 255 characters
    int32_t frequency = 0;   // seconds between ads
    std::string cacheName;   // "AdCache"
  };
  // The manager's waits, in milliseconds; tests shorten them.
  struct Timings {
    uint32_t connectTimeout = 20000;
    uint32_t inactivity = 8000;     // without received data
    uint32_t openPause = 100;       // before each connection is opened
    uint32_t roundPause = 2000;     // after each full round of ad servers
    uint32_t retryPause = 1000;     // after a failed fetch
    uint32_t perFrequencySecond = 1000;
  };
  // Redirects and ad pages one fetch follows.
  static constexpr int kMaxHops = 5;
  static constexpr int kEmptyAdAfter = 3;
  static constexpr int kStopAfter = 6;
  // Bytes one reply may hold: the largest ad file and room for its headers.
  static constexpr size_t kMaxReplyBytes = kMaxAdMovieBytes + (size_t{64} << 10);

  explicit ZEVadMgr(AdShell& shell);
  ZEVadMgr(AdShell& shell, const Timings& timings);
  ~ZEVadMgr() override;

  void AddAdServer(const ServerAddress& server);
  // Both lower-cased; the extension must be letters and digits.
  void AddAdType(const std::string& extension, const std::string& contentType);
  void Configure(const Configuration& configuration);
  void SetActive(bool active);
  // Ends the rotation for good: the stop event and the worker (1000 ms).
  void Stop();

  // For tests and the log.
  uint32_t FailureCount() const { return failureCount_; }
  bool RotationTimerExists() const;
  const std::string& UserAgent() const { return userAgent_; }
  std::string CacheFolder() const;

 private:
  void OnConnectFailed() override;
  void OnExchangeClosed(int state) override;

  static plat::DWORD WorkerMain(void* self);
  void Work();

  void StartFetch();
  void SendRequest();
  void OpenConnection();
  void CountFailure();
  void FailAndRetry();
  bool HandleResponse();
  bool ReadPage(const std::string& page);
  bool StoreAndShow(const std::string& body);
  bool Show(const std::string& file, const std::string& link);
  // The ad type extension of the request path, empty when it has none.
  std::string PathExtension(const std::string& path) const;

  AdShell& shell_;
  const Timings timings_;
  const std::string userAgent_;

  // Guarded by lock_.
  mutable std::mutex lock_;
  std::vector<ServerAddress> adServers_;
  std::map<std::string, std::string> adTypes_;  // content type to extension
  bool active_ = false;
  std::string tags_;
  int32_t frequency_ = 0;
  std::string cacheName_ = "AdCache";
  bool fetchRequested_ = false;
  RotationTimer timer_;

  plat::HANDLE goEvent_ = nullptr;    // auto-reset, created signalled
  plat::HANDLE stopEvent_ = nullptr;  // auto-reset, created clear

  // The worker's own.
  std::string request_;
  ServerAddress currentServer_;
  std::string requestPath_;
  std::string contentType_;
  std::string adLink_;
  int hops_ = 0;
  bool fetchUnderWay_ = false;
  bool adsVisible_ = true;
  std::atomic<uint32_t> failureCount_{0};
};

}  // namespace shell::ads
