#pragma once
// The web cache's files: one entry per URL, a metadata file and a data file
// in the cache folder, named after a hash of the cache key:
//   M<hash>.<NNN>  five lines: key, data file path, ETag, body size, Last-Modified
//   D<hash>.<NNN>  the body bytes
// with NNN 000 to FFF. The folder is a setting (a private per-user folder,
// see CacheFolder.h); an empty folder turns every operation off.
//
// Requests run on their own threads and use the cache without a lock (the
// folder is set before the first request starts and then only read): entries
// are created under free names only (O_EXCL), so two stores never collide.
// Every file touched is named from the hash and a number, inside the folder.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace html {

class WebCache {
 public:
  static constexpr int kMaxEntriesPerHash = 4096;
  // Keys longer than this are never stored, so a lookup can always read a key whole.
  static constexpr size_t kMaxKeyLength = 2048;
  // Bodies larger than this are neither stored nor loaded.
  static constexpr uint64_t kMaxBodySize = 64u << 20;
  static constexpr int kDefaultExpiryDays = 14;

  // A usable (or found but unusable) copy of a URL.
  struct CachedCopy {
    std::string metadataFile;  // full path
    std::string dataFile;      // full path, derived from the metadata file's name
    std::string etag;          // the If-None-Match value
    std::string lastModified;  // the If-Modified-Since value
    uint64_t size = 0;
  };

  struct LookupResult {
    bool usable = false;             // `copy` can be sent as validators and served on 304
    bool replaceCachedCopy = false;  // an entry of this URL was found out of date
    CachedCopy copy;
  };

  explicit WebCache(std::string folder = {}) : folder_(std::move(folder)) {}

  // HTTPRequestMgr::SetCacheDir's setting; empty turns the cache off.
  void SetFolder(std::string folder) { folder_ = std::move(folder); }
  const std::string& Folder() const { return folder_; }
  bool Enabled() const { return !folder_.empty(); }

  // "HTTP://" + host + path, the host as the request holds it (with its port).
  static std::string CacheKey(const std::string& host, const std::string& path);
  // HTTPRequest::HashKey: twelve byte sums mod 256 as 24 uppercase hex digits.
  static std::string HashKey(const std::string& key);
  // Whether a key may name an entry: not empty, not over-long, no blanks or
  // control characters (it is a line of the metadata file).
  static bool IsStorableKey(const std::string& key);

  // HTTPRequest::LookupCache: the first entry of the key (compared exactly)
  // whose data file has the recorded size.
  LookupResult LookupCache(const std::string& key) const;
  // HTTPRequest::LoadCachedBody: the copy's bytes followed by a zero byte;
  // false when the data file cannot be read whole.
  bool LoadCachedBody(const CachedCopy& copy, std::vector<char>& data) const;
  // HTTPRequest::RemoveCacheEntry: deletes every entry of the key; false when
  // a metadata file could not be deleted.
  bool RemoveCacheEntry(const std::string& key) const;
  // HTTPRequest::StoreCache: a new entry under the first free number; false
  // when nothing was stored (cache off, key not storable, all numbers taken,
  // a write failed).
  bool StoreCache(const std::string& key, const std::string& etag, const std::string& lastModified,
                  const char* body, size_t size) const;
  // PurgeWebCache: deletes the entries whose metadata file was last written
  // `expiryDays` or more before `now` (file time, 100 ns units since 1601).
  // Returns the number of entries deleted.
  int PurgeWebCache(uint64_t now, int expiryDays = kDefaultExpiryDays) const;

  // The current time as file time (for PurgeWebCache).
  static uint64_t FileTimeNow();

 private:
  // The metadata files of a hash, by number.
  std::vector<std::string> MetadataFiles(const std::string& hash) const;
  std::string PathOf(const std::string& name) const { return folder_ + "/" + name; }

  std::string folder_;
};

}  // namespace html
