// Linked into every test program: the environment tests run in, set before
// main unless the caller set it already. Tests run headless with the null
// sound device, and find the source and build trees. The screen readers they
// start (tesseract) run one thread each: several run at once, and with a
// thread per core each they spun against one another (nine at once took 35
// times as long; on a busy machine one look took twenty seconds).
#include <cstdlib>

namespace {

struct TestEnvironment {
  TestEnvironment() {
    setenv("ZEV_DISPLAY", "headless", 0);
    setenv("ZEV_AUDIO", "null", 0);
    setenv("ZEV_SOURCE_DIR", ZEV_TEST_SOURCE_DIR, 0);
    setenv("ZEV_BINARY_DIR", ZEV_TEST_BINARY_DIR, 0);
    setenv("OMP_THREAD_LIMIT", "1", 0);
  }
};

const TestEnvironment environment;

}  // namespace

// Buffers the system libraries keep for the life of the process, not leaks of
// ours: glibc's dlerror() text of a thread that ended, and the D-Bus client
// that SDL starts.
extern "C" const char* __lsan_default_suppressions() { return "leak:_dlerror_run\nleak:libdbus-1.so\n"; }
