#pragma once
// The web cache's part of a request's decisions, as plain functions that the
// HTTP request calls: which validators to send, what a reply status means for
// the cached copy, and what to write once the transfer has ended.

#include <string>
#include <string_view>

#include "html/WebCache.h"

namespace html {

// The validator header lines for a usable copy: "If-Modified-Since: " and
// "If-None-Match: ", each only when its stored value is not empty, so that
// standard servers answer 304. Empty when there is nothing to send.
std::string ValidatorLines(const WebCache::CachedCopy& copy);

// The status code of a reply's status line: the text between its first and
// second blank, "?" without a second blank.
std::string ReplyStatusCode(std::string_view statusLine);

struct ReplyDecision {
  bool loadFromCache = false;      // 304: the body is the cached copy
  bool replaceCachedCopy = false;  // 200 over an existing copy: it goes after the transfer
  bool failed = false;             // any other status: the request fails with the status line
  bool retry = false;              // ... and another attempt follows (not for 404)
};

// What a status means. `copyFound`: the lookup found a usable copy (whether
// or not validators were sent for it).
ReplyDecision DecideReply(std::string_view statusCode, bool copyFound);

struct FinishDecision {
  bool removeEntries = false;  // RemoveCacheEntry first; store only when it succeeds
  bool store = false;          // StoreCache with the body
};

// The cache step at the end of a request. `failed`: the request ended in
// failure; `bodyComplete`: the body arrived whole (a Content-Length body cut
// short, or a read-to-close body ended by a reset, is not complete).
FinishDecision DecideFinish(bool failed, bool replaceCachedCopy, bool fromCache, bool bodyComplete);

}  // namespace html
