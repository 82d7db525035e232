#include "settings/profile_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>

#include "files/file_stamp.h"
#include "plat/fileio.h"

namespace plat {
namespace {

constexpr size_t kMaxCachedFiles = 32;

struct CachedProfile {
  FileStamp stamp;
  bool recent = false;
  uint64_t lastUse = 0;
  std::shared_ptr<const ProfileDocument> document;
};

std::mutex& cacheLock() {
  static std::mutex lock;
  return lock;
}

std::map<std::string, CachedProfile>& entries() {
  static std::map<std::string, CachedProfile> cached;
  return cached;
}

uint64_t nextUse() {
  static uint64_t counter = 0;
  return ++counter;
}

std::shared_ptr<const ProfileDocument> emptyDocument() {
  static const auto empty = std::make_shared<const ProfileDocument>(std::string());
  return empty;
}

// Reads the file and the stamp of the version read (taken after reading, so a
// change during the read makes the stamp recent and the next use re-checks).
std::optional<std::string> readFile(const std::string& nativePath, FileStamp& stamp) {
  const int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);  // a FIFO must not hang us
  if (fd < 0) return std::nullopt;
  File file(fd);
  std::string bytes;
  // Room for the whole file at once (the string would otherwise grow by
  // doubling and hold up to twice the file while it reads).
  struct stat before {};
  if (fstat(fd, &before) == 0 && S_ISREG(before.st_mode))
    bytes.reserve(std::min<size_t>(static_cast<size_t>(before.st_size), ProfileDocument::kMaxFileSize + 1));
  char buffer[16384];
  for (;;) {
    const IoResult got = file.read(buffer, sizeof buffer);
    if (got.error != 0) return std::nullopt;
    if (got.bytes == 0) break;
    // One byte over the limit is enough for the document to know it is too large.
    const size_t room = ProfileDocument::kMaxFileSize + 1 - bytes.size();
    bytes.append(buffer, got.bytes < room ? got.bytes : room);
    if (bytes.size() > ProfileDocument::kMaxFileSize) break;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0) return std::nullopt;
  stamp = FileStamp::fromStat(st);
  return bytes;
}

void evictIfFull() {
  auto& cached = entries();
  while (cached.size() > kMaxCachedFiles) {
    auto oldest = cached.begin();
    for (auto it = cached.begin(); it != cached.end(); ++it) {
      if (it->second.lastUse < oldest->second.lastUse) oldest = it;
    }
    cached.erase(oldest);
  }
}

}  // namespace

ProfileCache& ProfileCache::instance() {
  static ProfileCache cache;
  return cache;
}

std::shared_ptr<const ProfileDocument> ProfileCache::load(const std::string& nativePath, bool* exists) {
  std::lock_guard guard(cacheLock());
  auto& cached = entries();
  const std::optional<FileStamp> now = FileStamp::ofPath(nativePath);
  if (exists) *exists = now.has_value();
  auto found = cached.find(nativePath);
  if (!now) {
    if (found != cached.end()) cached.erase(found);
    return emptyDocument();
  }
  if (found != cached.end() && found->second.stamp == *now && !found->second.recent) {
    found->second.lastUse = nextUse();
    return found->second.document;
  }
  FileStamp stamp;
  std::optional<std::string> bytes = readFile(nativePath, stamp);
  if (!bytes) return emptyDocument();
  if (found != cached.end() && found->second.stamp == stamp && found->second.document->text() == *bytes) {
    found->second.recent = stamp.isRecent();
    found->second.lastUse = nextUse();
    return found->second.document;
  }
  CachedProfile entry;
  entry.stamp = stamp;
  entry.recent = stamp.isRecent();
  entry.lastUse = nextUse();
  entry.document = std::make_shared<const ProfileDocument>(std::move(*bytes));
  auto document = entry.document;
  cached[nativePath] = std::move(entry);
  evictIfFull();
  return document;
}

void ProfileCache::store(const std::string& nativePath, std::shared_ptr<const ProfileDocument> document) {
  std::lock_guard guard(cacheLock());
  const std::optional<FileStamp> stamp = FileStamp::ofPath(nativePath);
  if (!stamp) {
    entries().erase(nativePath);
    return;
  }
  CachedProfile entry;
  entry.stamp = *stamp;
  entry.recent = true;  // just written: check the bytes on the next use
  entry.lastUse = nextUse();
  entry.document = std::move(document);
  entries()[nativePath] = std::move(entry);
  evictIfFull();
}

void ProfileCache::forget(const std::string& nativePath) {
  std::lock_guard guard(cacheLock());
  entries().erase(nativePath);
}

void ProfileCache::clear() {
  std::lock_guard guard(cacheLock());
  entries().clear();
}

}  // namespace plat
