#pragma once
// The web cache's side of one HTTP request, in the order the request takes
// its steps: look the URL up before each attempt's request is written, read
// the reply status, load the cached body on 304, and store or replace the
// body once the transfer has ended. One object per request, used from the
// request's own thread only.

#include <string>
#include <string_view>
#include <vector>

#include "html/CachePolicy.h"
#include "html/WebCache.h"

namespace html {

class CacheTransaction {
 public:
  // `cache` must outlive the transaction; host as the request holds it (with its port).
  CacheTransaction(const WebCache& cache, const std::string& host, const std::string& path)
      : cache_(cache), key_(WebCache::CacheKey(host, path)) {}

  // HTTPRequest::LookupCache, then the validator lines to add to the request
  // (empty when there is no usable copy or it has no stored validators).
  std::string Prepare();
  // What the reply status means; a 200 over a copy marks it for replacement.
  ReplyDecision OnStatus(std::string_view statusCode);
  // HTTPRequest::LoadCachedBody for a 304: the copy's bytes and a zero byte;
  // false when it cannot be read ("Failed to load cached file").
  bool LoadCachedBody(std::vector<char>& data);
  // The cache step at the end of Run: removes a replaced copy, then stores
  // the body unless it came from the cache, was cut short, or the removal
  // failed. Returns whether a new entry was stored.
  bool Finish(bool failed, const char* body, size_t size, bool bodyComplete, const std::string& etag,
              const std::string& lastModified);

  const std::string& Key() const { return key_; }
  bool ValidatorsSent() const { return validatorsSent_; }
  bool FromCache() const { return fromCache_; }
  bool ReplaceCachedCopy() const { return replaceCachedCopy_; }

 private:
  const WebCache& cache_;
  std::string key_;
  WebCache::CachedCopy copy_;
  bool usable_ = false;
  bool validatorsSent_ = false;
  bool fromCache_ = false;
  bool replaceCachedCopy_ = false;
  bool notModified_ = false;  // the last status was 304
};

}  // namespace html
