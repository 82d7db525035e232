/*
 * Sends trace lines to the installed sink or, without one, to stderr when ZEV_TRACE is set. One
 * mutex is held across the sink's call, so a sink must not trace or replace itself from inside.
 */
#include "plat/trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace plat {
namespace {

std::mutex& sinkLock() {
  static std::mutex lock;
  return lock;
}

TraceSink& installedSink() {
  static TraceSink sink;
  return sink;
}

}  // namespace

void debugTrace(std::string_view line) {
  std::lock_guard guard(sinkLock());
  if (installedSink()) {
    installedSink()(line);
    return;
  }
  static const bool toStderr = std::getenv("ZEV_TRACE") != nullptr;
  if (toStderr) std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

void debugTracef(const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) return;
  // vsnprintf returns the full length wanted: for 2000 characters, only the 1023 that fit before
  // the terminator are passed on.
  debugTrace(std::string_view(buffer, static_cast<size_t>(n) < sizeof buffer ? n : sizeof buffer - 1));
}

TraceSink setTraceSink(TraceSink sink) {
  std::lock_guard guard(sinkLock());
  TraceSink previous = std::move(installedSink());
  installedSink() = std::move(sink);
  return previous;
}

}  // namespace plat
