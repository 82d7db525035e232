// SIGINT and SIGTERM reach a program with a window as WM_CLOSE, then WM_QUIT
// after the grace time; a second signal ends it at once.
#include <signal.h>

#include "SdlFixture.h"

namespace plat::test {
namespace {

class SdlSignals : public SdlDisplay {};

TEST_F(SdlSignals, CloseThenQuitThenEndAtOnce) {
  struct Case {
    const char* what;
    int signal;
    int count;
    const char* mode;
    int graceMs;
    int status;  // the program's exit status
  } cases[] = {
      {"SIGTERM closes the window, which quits", SIGTERM, 1, "close", 30000, 0},
      {"Ctrl-C does the same", SIGINT, 1, "close", 30000, 0},
      {"a refused close ends with WM_QUIT after the grace time", SIGTERM, 1, "refuse", 300, 3},
      {"a second signal ends at once", SIGTERM, 2, "refuse", 30000, 128 + SIGTERM},
  };
  for (const Case& c : cases) {
    ChildProgram app;
    ASSERT_TRUE(app.start({ZEV_WINDOW_APP, "signals", c.mode, std::to_string(c.graceMs)}, "ready")) << c.what;
    // A search may meet a window of the case before on its way out: look again.
    ASSERT_TRUE(waitUntil([&] { return x.xdotool({"search", "--onlyvisible", "--name", "^signals$"}); }, 10000)) << c.what;
    kill(app.pid(), c.signal);
    if (c.count == 2) {
      // The first is refused (the program says so), then the second comes.
      ASSERT_EQ(app.line(10000), "refused") << c.what;
      kill(app.pid(), c.signal);
    }
    // Well within the 30 s grace time where it matters.
    EXPECT_EQ(app.exitStatus(10000), c.status) << c.what;
  }
}

}  // namespace
}  // namespace plat::test
