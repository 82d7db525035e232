#pragma once
// Starting programs and opening links.
//
// Programs start with posix_spawn and an argument vector: no shell ever sees a
// command line, so blanks, quotes and other characters in arguments pass
// through unchanged. The child gets standard input, output and error and no
// other descriptor of this process. Links are handed to an opener program (a browser
// launcher), and only http and https links are accepted. Thread-safe.

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace plat {

struct SpawnResult {
  int error = 0;      // 0, or an errno value (ENOENT: program not found; EPERM: link refused)
  pid_t pid = -1;     // the started process (when not waited for)
  int exitCode = -1;  // with wait: the exit status, or 128 + signal number
};

enum class SpawnWait { no, yes };

// Starts argv[0] with the arguments argv[1..]. A program name without "/" is
// searched in PATH. workingFolder (empty: the current one) goes through
// toNativePath(). With SpawnWait::yes the call waits for the program to end
// and reports its exit code; otherwise the process is reaped in the
// background, so no zombie is left.
[[nodiscard]] SpawnResult startProgram(const std::vector<std::string>& argv, std::string_view workingFolder = {},
                                       SpawnWait wait = SpawnWait::no);

// True for a link the opener may receive: "http://" or "https://" (any
// case) followed by a host, with no control characters anywhere.
bool isOpenableLink(std::string_view url);

// Hands url to the opener program as its only argument. Refused (EPERM) unless
// isOpenableLink(url); ENOENT when there is no opener.
[[nodiscard]] SpawnResult openLink(std::string_view url, SpawnWait wait = SpawnWait::no);

// The opener program: the one set here, else $ZEV_LINK_OPENER, else xdg-open
// when it is in PATH, else empty. An empty text restores the default.
void setLinkOpener(std::string_view program);
std::string linkOpener();

}  // namespace plat
