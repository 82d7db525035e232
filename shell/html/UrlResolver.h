#pragma once
// References written on a page, turned into host and path pairs against the
// page location ("HTTP://host/dir/page.html" or "//host/..."). Only http is
// known: a reference with another scheme is relative. Paths leave here with
// blanks and control characters percent-encoded, so they are safe in a
// request line and a cache key.

#include <string>

#include "html/UrlText.h"

namespace html {

// HTMLDisplay::HostOf: the host a reference names ("//host/..." after an
// optional "http:"), empty when it names none.
std::string HostOf(const std::string& reference);

// HTMLDisplay::ResolvePath: the absolute path of a reference on the page at
// `pageLocation`.
std::string ResolvePath(const std::string& reference, const std::string& pageLocation);

// HTMLDisplay::ResolveURL: host (the reference's own, else the page's) and
// path. False, with both empty, when the reference names a host that could
// not be used safely (blanks, control characters or over-long).
bool ResolveURL(const std::string& reference, const std::string& pageLocation, std::string& host, std::string& path);

// SplitURL: "http://host[:port]/path" (scheme optional) into host and path;
// "/" when there is no path.
void SplitURL(const std::string& url, std::string& host, std::string& path);

// Whether a host text is usable in a request: non-empty, at most 255
// characters of letters, digits, ".", "-", "_" and ":" (before a port).
bool IsUsableHost(const std::string& host);

}  // namespace html
