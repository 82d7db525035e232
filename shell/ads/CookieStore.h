#pragma once
// CookieStore: the cookies of the ad server, one store for the process (the
// shell core owns it). Each cookie is kept under its domain and path; a new
// cookie for the same domain and path replaces the old one. A request gets
// the cookie whose domain and path match its host and path (host-only
// cookies only their own host), the longest path first, then the longest
// domain, then the earliest in the store's order.
//
// The store holds at most kMaxCookies cookies: a cookie for a new domain and
// path is refused once it is full, so a hostile server cannot grow it.
//
// Threads: every call takes the store's lock; no other lock is taken under it.

#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "ads/SetCookie.h"

namespace shell::ads {

class CookieStore {
 public:
  static constexpr size_t kMaxCookies = 256;

  CookieStore() = default;
  CookieStore(const CookieStore&) = delete;
  CookieStore& operator=(const CookieStore&) = delete;

  // Keeps the cookie, replacing the one with its domain and path; false when
  // the store is full.
  bool Set(const Cookie& cookie);
  // Reads a set-cookie value of a reply from replyHost and keeps its cookie;
  // false when the value is refused (see SetCookie.h) or the store is full.
  bool SetFromReply(std::string_view setCookieValue, std::string_view replyHost);
  // The cookie text for a request to host with requestPath (its query is not
  // part of the match); empty when none matches.
  std::string Get(std::string_view host, std::string_view requestPath) const;

  size_t Size() const;
  void Clear();

 private:
  struct Entry {
    bool hostOnly = true;
    std::string text;
  };
  mutable std::mutex lock_;
  std::map<std::pair<std::string, std::string>, Entry> cookies_;  // (domain, path)
};

}  // namespace shell::ads
