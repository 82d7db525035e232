/*
 * Carries one request's cache state from lookup to store: what Prepare finds decides how OnStatus
 * takes a 200, and the flags left by OnStatus and LoadCachedBody decide what Finish removes or
 * stores.
 */
#include "html/CacheTransaction.h"

namespace html {

std::string CacheTransaction::Prepare() {
  WebCache::LookupResult found = cache_.LookupCache(key_);
  // Set but never cleared, so a mark from an earlier attempt survives a later Prepare.
  if (found.replaceCachedCopy) replaceCachedCopy_ = true;
  usable_ = found.usable;
  copy_ = found.copy;
  std::string lines = usable_ ? ValidatorLines(copy_) : std::string();
  validatorsSent_ = !lines.empty();
  return lines;
}

ReplyDecision CacheTransaction::OnStatus(std::string_view statusCode) {
  ReplyDecision d = DecideReply(statusCode, usable_);
  notModified_ = d.loadFromCache;
  if (d.replaceCachedCopy) replaceCachedCopy_ = true;
  return d;
}

bool CacheTransaction::LoadCachedBody(std::vector<char>& data) {
  if (!usable_ || !cache_.LoadCachedBody(copy_, data)) return false;
  fromCache_ = true;
  return true;
}

bool CacheTransaction::Finish(bool failed, const char* body, size_t size, bool bodyComplete, const std::string& etag,
                              const std::string& lastModified) {
  // A 304 whose copy could not be loaded has no body to store.
  if (notModified_ && !fromCache_) failed = true;
  // After a 304 served from the cache, fromCache_ keeps the same body from being stored again,
  // unless a replacement is marked.
  FinishDecision d = DecideFinish(failed, replaceCachedCopy_, fromCache_, bodyComplete);
  if (d.removeEntries && !cache_.RemoveCacheEntry(key_)) return false;
  return d.store && cache_.StoreCache(key_, etag, lastModified, body, size);
}

}  // namespace html
