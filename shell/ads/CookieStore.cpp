/*
 * Keeps cookies in a map keyed by domain and path and picks the single best match for a request.
 * Replies enter through SetFromReply, which parses and then calls Set; Get scans all entries under
 * the lock.
 */
#include "ads/CookieStore.h"

#include "ads/AdLink.h"

namespace shell::ads {

bool CookieStore::Set(const Cookie& cookie) {
  std::lock_guard<std::mutex> hold(lock_);
  auto key = std::make_pair(cookie.domain, cookie.path);
  auto it = cookies_.find(key);
  // Only a new key is refused: with 256 cookies held, an existing one can still be replaced.
  if (it == cookies_.end() && cookies_.size() >= kMaxCookies) return false;
  cookies_[key] = Entry{cookie.hostOnly, cookie.text};
  return true;
}

bool CookieStore::SetFromReply(std::string_view setCookieValue, std::string_view replyHost) {
  std::optional<Cookie> cookie = ParseSetCookie(setCookieValue, replyHost);
  return cookie && Set(*cookie);
}

std::string CookieStore::Get(std::string_view host, std::string_view requestPath) const {
  const std::string lowerHost = LowerCase(host);
  const std::string_view path = PathOfRequest(requestPath);
  std::lock_guard<std::mutex> hold(lock_);
  const std::string* best = nullptr;
  size_t bestPath = 0, bestDomain = 0;
  for (const auto& [key, entry] : cookies_) {
    const auto& [domain, cookiePath] = key;
    const bool hostMatches = entry.hostOnly ? lowerHost == domain : DomainMatches(lowerHost, domain);
    if (!hostMatches || !PathMatches(path, cookiePath)) continue;
    // Path "/ads" (4) beats "/" (1) whatever their domains. The comparisons are strict, so a full
    // tie keeps the earlier entry.
    if (!best || cookiePath.size() > bestPath || (cookiePath.size() == bestPath && domain.size() > bestDomain)) {
      best = &entry.text;
      bestPath = cookiePath.size();
      bestDomain = domain.size();
    }
  }
  // Copied while the lock is still held, since best points into the map.
  return best ? *best : std::string();
}

size_t CookieStore::Size() const {
  std::lock_guard<std::mutex> hold(lock_);
  return cookies_.size();
}

void CookieStore::Clear() {
  std::lock_guard<std::mutex> hold(lock_);
  cookies_.clear();
}

}  // namespace shell::ads
