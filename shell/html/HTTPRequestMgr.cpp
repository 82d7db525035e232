#include "html/HTTPRequestMgr.h"

#include <cstdlib>

#include "html/CacheFolder.h"
#include "html/WebCache.h"
#include "plat/path.h"
#include "plat/thread.h"
#include "plat/trace.h"
#include "plat/version.h"

namespace html {
namespace {

// How long a release waits for a worker before leaving it to end by itself.
constexpr plat::DWORD kReleaseJoinMs = 500;

}  // namespace

HTTPRequestMgr::HTTPRequestMgr(const std::string& systemFolder) : version_(ReadVersionText(systemFolder)) {}

HTTPRequestMgr::~HTTPRequestMgr() {
  std::list<std::shared_ptr<HTTPRequest>> left;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    left.swap(requests_);
  }
  for (auto& request : left) request->Stop();
  for (auto& request : left) request->JoinWorker(kReleaseJoinMs);
}

HTTPRequestMgr& HTTPRequestMgr::Global() {
  // Lives to the very end of the process: requests still held then are
  // neither waited for nor freed after the platform layer has gone.
  static HTTPRequestMgr* manager = new HTTPRequestMgr();
  return *manager;
}

std::string HTTPRequestMgr::DefaultSystemFolder() {
  const char* folder = std::getenv("ZEV_SYSTEM_DIR");
  if (folder && folder[0]) return folder;
  return plat::zevHome() + "/system";
}

std::string HTTPRequestMgr::ReadVersionText(const std::string& systemFolder) {
  if (systemFolder.empty()) return {};
  plat::VersionReadResult read = plat::readVersionInfo(systemFolder + "/TamberNW.DLL");
  if (read.status != plat::VersionStatus::Found) return {};
  const plat::VersionInfo& v = read.info;
  return std::to_string(v.fileMajor()) + "." + std::to_string(v.fileMinor()) + "." + std::to_string(v.fileBuild()) +
         "." + std::to_string(v.fileRevision());
}

HTTPRequest* HTTPRequestMgr::CreateRequest(const std::string& host, const std::string& path, bool start) {
  HTTPRequest::Context context{GetUserAgent(), cacheDir_, online_, settings_, this};
  auto request = std::make_shared<HTTPRequest>(host, path, std::move(context));
  {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(request);
  }
  if (start) request->Start();
  return request.get();
}

void HTTPRequestMgr::ReleaseRequest(HTTPRequest* request) {
  std::shared_ptr<HTTPRequest> held;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = requests_.begin(); it != requests_.end(); ++it) {
      if (it->get() == request) {
        held = std::move(*it);
        requests_.erase(it);
        break;
      }
    }
  }
  if (!held) return;
  held->Stop();
  // Every wait of the worker watches the stop event, so it ends within a
  // moment; one caught in a name lookup keeps the request alive by itself
  // and frees it when it ends.
  if (!held->JoinWorker(kReleaseJoinMs)) plat::debugTrace("HTTPRequest left to end by itself: " + held->TracePath());
}

size_t HTTPRequestMgr::RequestCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_.size();
}

std::string HTTPRequestMgr::GetUserAgent() const { return version_.empty() ? "ZEVplay" : "ZEVplay " + version_; }

bool HTTPRequestMgr::SetCacheDir(const std::string& folder) {
  cacheDirChosen_ = true;
  // A folder that is not ours to use (shared, someone else's) turns the cache off.
  cacheDir_ = PrepareCacheFolder(folder) ? folder : std::string();
  return !cacheDir_.empty();
}

void HTTPRequestMgr::UseDefaultCacheDir() {
  if (cacheDirChosen_) return;
  SetCacheDir(DefaultWebCacheFolder());
}

int HTTPRequestMgr::PurgeWebCache() const { return WebCache(cacheDir_).PurgeWebCache(WebCache::FileTimeNow(), expiryDays_); }

}  // namespace html
