#pragma once
// Debug trace: the system's stand-in for the debugger output.
//
// Lines go to the installed sink. Without one they go to standard error when
// the environment variable ZEV_TRACE is set, and are dropped otherwise.
// Thread-safe; a sink is called with the sink lock held, so it must not trace.
// Never trace a password, key or private key; trace URLs without their query.

#include <functional>
#include <string_view>

namespace plat {

using TraceSink = std::function<void(std::string_view line)>;

// Sends one line to the sink (no line ending needed).
void debugTrace(std::string_view line);

// printf-style formatting into a bounded buffer (longer lines are cut at 1023 bytes).
void debugTracef(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Installs a sink (an empty function restores the default) and returns the previous one.
TraceSink setTraceSink(TraceSink sink);

}  // namespace plat
