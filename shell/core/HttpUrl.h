#pragma once
// Splitting an http address into host, port and path.

#include <string>
#include <string_view>

namespace shell {

// A text beginning with "/" (or "\") is a path on the current server: path =
// the text, host empty, port unchanged; true. A text beginning with "http://"
// (any case) gives the host up to the third "/" ("\" counts as "/"), the
// port after the host's last ":" (80 when there is none) and the path from
// that "/" on; true. Anything else, an address without "/" after its host, an
// empty host or a port that is not a number up to 65535, gives false.
bool SplitHttpURL(std::string_view url, std::string& host, std::string& path, int& port);

}  // namespace shell
