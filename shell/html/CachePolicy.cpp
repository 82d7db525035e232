#include "html/CachePolicy.h"

namespace html {

std::string ValidatorLines(const WebCache::CachedCopy& copy) {
  std::string lines;
  if (!copy.lastModified.empty()) lines += "If-Modified-Since: " + copy.lastModified + "\r\n";
  if (!copy.etag.empty()) lines += "If-None-Match: " + copy.etag + "\r\n";
  return lines;
}

std::string ReplyStatusCode(std::string_view statusLine) {
  size_t first = statusLine.find(' ');
  if (first == std::string_view::npos) return "?";
  size_t second = statusLine.find(' ', first + 1);
  if (second == std::string_view::npos) return "?";
  return std::string(statusLine.substr(first + 1, second - first - 1));
}

ReplyDecision DecideReply(std::string_view statusCode, bool copyFound) {
  ReplyDecision d;
  if (statusCode == "200") {
    // A fresh body over a copy we hold replaces it, whether or not validators
    // went out: otherwise every fetch of a page without validators would add
    // one more entry for the same URL.
    d.replaceCachedCopy = copyFound;
  } else if (statusCode == "304") {
    d.loadFromCache = true;
  } else {
    d.failed = true;
    d.retry = statusCode != "404";
  }
  return d;
}

FinishDecision DecideFinish(bool failed, bool replaceCachedCopy, bool fromCache, bool bodyComplete) {
  FinishDecision d;
  if (failed) return d;
  d.removeEntries = replaceCachedCopy;
  d.store = bodyComplete && (!fromCache || replaceCachedCopy);
  return d;
}

}  // namespace html
