/*
 * Checks that plain and formatted trace lines reach whichever sink is installed, and that an
 * oversized formatted line is shortened; each test swaps in a collecting sink for its own
 * duration.
 */
#include "plat/trace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct CapturedTrace {
  std::vector<std::string> lines;
  plat::TraceSink previous;
  CapturedTrace() {
    previous = plat::setTraceSink([this](std::string_view line) { lines.emplace_back(line); });
  }
  // The lambda holds this object's address, so the earlier sink must be back before the object
  // dies.
  ~CapturedTrace() { plat::setTraceSink(std::move(previous)); }
};

TEST(Trace, LinesReachTheInstalledSink) {
  CapturedTrace trace;
  plat::debugTrace("plain");
  plat::debugTracef("code %d, url %s", 42, "http://host/x");
  ASSERT_EQ(trace.lines.size(), 2u);
  EXPECT_EQ(trace.lines[0], "plain");
  EXPECT_EQ(trace.lines[1], "code 42, url http://host/x");
}

TEST(Trace, LongFormattedLinesAreCutNotOverrun) {
  CapturedTrace trace;
  std::string huge(5000, 'x');
  plat::debugTracef("%s", huge.c_str());
  ASSERT_EQ(trace.lines.size(), 1u);
  // 5000 characters go in and 1023 come out, one short of 1024, which leaves room for a
  // terminating null.
  EXPECT_EQ(trace.lines[0].size(), 1023u);
}

}  // namespace
