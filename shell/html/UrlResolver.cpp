#include "html/UrlResolver.h"

#include <cctype>
#include <strings.h>

namespace html {
namespace {

constexpr size_t kMaxHost = 255;
constexpr size_t kMaxPath = 255;

// "http:pic.gif" becomes "pic.gif" and so counts as relative to the page.
std::string DropHttpColon(const std::string& text) {
  if (text.size() >= 5 && strncasecmp(text.c_str(), "http:", 5) == 0) return text.substr(5);
  return text;
}

bool StartsWithSlashes(const std::string& text) { return text.size() >= 2 && text[0] == '/' && text[1] == '/'; }

}  // namespace

bool IsUsableHost(const std::string& host) {
  if (host.empty() || host.size() > kMaxHost) return false;
  // The unsigned type matters: isalnum is undefined for the negative values a plain char may give
  // for bytes above 0x7F.
  for (unsigned char c : host)
    if (!std::isalnum(c) && c != '.' && c != '-' && c != '_' && c != ':') return false;
  return true;
}

std::string HostOf(const std::string& reference) {
  std::string rest = DropHttpColon(reference);
  if (!StartsWithSlashes(rest)) return {};
  size_t slash = rest.find('/', 2);
  std::string host = rest.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
  return host.substr(0, kMaxHost);
}

std::string ResolvePath(const std::string& reference, const std::string& pageLocation) {
  if (!reference.empty() && reference[0] == '/' && !StartsWithSlashes(reference)) return EncodeUnsafe(reference);

  std::string base = DropHttpColon(pageLocation);
  if (StartsWithSlashes(base)) {
    size_t slash = base.find('/', 2);
    base = slash == std::string::npos ? std::string() : base.substr(slash);
  }
  size_t baseEnd = base.rfind('/');

  std::string rest = DropHttpColon(reference);
  if (StartsWithSlashes(rest)) {
    size_t slash = rest.find('/', 2);
    return slash == std::string::npos ? std::string() : EncodeUnsafe(rest.substr(slash));
  }

  std::string path;
  if (baseEnd != std::string::npos) {
    if (baseEnd > 0) {
      // Each round moves baseEnd one slash back and erases "../". With base "/a/b/p.html" and
      // "../x.gif", baseEnd goes from 4 to 2 and the result is "/a/x.gif". Once at the root it
      // stays 0.
      while (rest.compare(0, 2, "..") == 0) {
        size_t previous = baseEnd > 0 ? base.rfind('/', baseEnd - 1) : std::string::npos;
        baseEnd = previous == std::string::npos ? 0 : previous;
        rest.erase(0, 3);
      }
    }
    path = base.substr(0, baseEnd + 1);
  }
  path += rest;
  // Cut before encoding, so a "%20" cannot be split; the encoded result may therefore exceed 255.
  return EncodeUnsafe(path.substr(0, kMaxPath));
}

bool ResolveURL(const std::string& reference, const std::string& pageLocation, std::string& host, std::string& path) {
  host = HostOf(reference);
  if (host.empty()) host = HostOf(pageLocation);
  // An empty host passes: when neither reference nor page names one, the call succeeds with `host`
  // empty.
  if (!host.empty() && !IsUsableHost(host)) {
    host.clear();
    path.clear();
    return false;
  }
  path = ResolvePath(reference, pageLocation);
  return true;
}

void SplitURL(const std::string& url, std::string& host, std::string& path) {
  // "host:8080/a b" gives "host:8080" and "/a%20b".
  size_t skip = (url.size() >= 7 && strncasecmp(url.c_str(), "http://", 7) == 0) ? 7 : 0;
  std::string rest = url.substr(skip);
  size_t slash = rest.find('/');
  if (slash == std::string::npos) {
    host = rest;
    path.assign(1, '/');  // not = "/": g++ 12 warns falsely about that assignment
  } else {
    host = rest.substr(0, slash);
    path = EncodeUnsafe(rest.substr(slash));
  }
}

}  // namespace html
