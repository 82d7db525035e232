#pragma once
// The owner of every HTTPRequest and of what they share: the web cache's
// folder, the user agent, the cache expiry and the online flag.
//
// Threads: requests are created, released and queued on one thread (the
// one that polls the queues); the online flag may be set from any thread.

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <string>

#include "html/HTTPRequest.h"
#include "html/HTTPRequestSettings.h"

namespace html {

class HTTPRequestMgr {
 public:
  // Reads the agent's version from TamberNW.DLL in `systemFolder`
  // (see DefaultSystemFolder).
  explicit HTTPRequestMgr(const std::string& systemFolder = DefaultSystemFolder());
  // Releases every request still held.
  ~HTTPRequestMgr();
  HTTPRequestMgr(const HTTPRequestMgr&) = delete;
  HTTPRequestMgr& operator=(const HTTPRequestMgr&) = delete;

  // The program's manager, made on first use and never destroyed.
  static HTTPRequestMgr& Global();

  // The system folder setting: $ZEV_SYSTEM_DIR, else $ZEV_HOME/system.
  static std::string DefaultSystemFolder();
  // "a.b.c.d" from the file version of TamberNW.DLL in the folder; empty
  // when the file or its version record is missing.
  static std::string ReadVersionText(const std::string& systemFolder);

  // A new request with copies of host and path; started at once when `start`.
  // The manager owns it until ReleaseRequest.
  HTTPRequest* CreateRequest(const std::string& host, const std::string& path, bool start);
  // Removes the request and frees it once its worker has ended; a worker
  // still running is told to stop and never holds up the caller for long.
  void ReleaseRequest(HTTPRequest* request);
  size_t RequestCount() const;

  void SetOnline(bool online) { online_->store(online); }
  bool Online() const { return online_->load(); }

  // "ZEVplay " and the version, or "ZEVplay" without one.
  std::string GetUserAgent() const;
  const std::string& VersionText() const { return version_; }

  // Makes the folder (private to the user) and caches there from now on;
  // later queues leave it alone. False when the folder cannot be used (the
  // cache is then off).
  bool SetCacheDir(const std::string& folder);
  // What the first DownloadQueue does: the default per-user folder unless a
  // folder was already chosen.
  void UseDefaultCacheDir();
  const std::string& CacheDir() const { return cacheDir_; }
  bool CacheDirChosen() const { return cacheDirChosen_; }

  int ExpiryDays() const { return expiryDays_; }
  void SetExpiryDays(int days) { expiryDays_ = days; }
  // Deletes cache entries older than the expiry; the number deleted.
  int PurgeWebCache() const;

  // Times and tries of requests created from now on.
  HTTPRequestSettings& Settings() { return settings_; }

 private:
  mutable std::mutex mutex_;
  std::list<std::shared_ptr<HTTPRequest>> requests_;
  std::string cacheDir_;
  bool cacheDirChosen_ = false;
  std::string version_;
  int expiryDays_ = 14;
  std::shared_ptr<std::atomic<bool>> online_ = std::make_shared<std::atomic<bool>>(true);
  HTTPRequestSettings settings_;
};

}  // namespace html
