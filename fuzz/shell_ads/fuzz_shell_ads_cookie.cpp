#include <cstddef>
#include <cstdint>
#include <string>

#include "ads/CookieStore.h"

// The first line is the replying host, the second the request path; every
// further line is a set-cookie value from that host.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  size_t at = text.find('\n');
  const std::string host = text.substr(0, at);
  std::string path = "/";
  if (at != std::string::npos) {
    const size_t end = text.find('\n', at + 1);
    path = text.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
    at = end;
  }
  shell::ads::CookieStore store;
  while (at != std::string::npos) {
    const size_t end = text.find('\n', at + 1);
    const std::string value = text.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
    if (auto cookie = shell::ads::ParseSetCookie(value, host)) {
      // What a reply sets is never another server's, and never breaks a header line.
      if (!shell::ads::DomainMatches(shell::ads::LowerCase(host), cookie->domain)) __builtin_trap();
      if (cookie->text.find_first_of("\r\n") != std::string::npos) __builtin_trap();
      if (cookie->path.empty() || cookie->path[0] != '/') __builtin_trap();
    }
    store.SetFromReply(value, host);
    at = end;
  }
  if (store.Size() > shell::ads::CookieStore::kMaxCookies) __builtin_trap();
  const std::string sent = store.Get(host, path);
  if (sent.size() > shell::ads::kMaxCookieLength) __builtin_trap();
  return 0;
}
