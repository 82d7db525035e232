// SRF files from outside (downloaded replacements): open, walk every map
// entry and load each resource, through the file layer.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "duvo/core/xError.h"
#include "duvo/io/xFile.h"
#include "duvo/media/SrfFileTable.h"
#include "duvo/media/xResource.h"

namespace {

std::string scratchPath() {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp ? tmp : "/tmp") + "/fuzz_duvo_srf-" + std::to_string(getpid()) + ".srf";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = scratchPath();
  static bool started = [] {
    xFileStartup(4);
    // The scratch file goes with the run, not left in the temporary folder.
    std::atexit([] { std::remove(path.c_str()); });
    return true;
  }();
  (void)started;
  if (size < 4) return 0;
  // The first four bytes choose the start offset within the file.
  uint32_t start = data[0] % 16;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {  // the parser cannot be reached: a broken target, not a pass
    std::perror("fuzz_duvo_srf: scratch file");
    std::abort();
  }
  std::fwrite(data + 4, 1, size - 4, f);
  std::fclose(f);
  SrfFileTable table;
  xGuard([&] {
    table.Open(0, xFileSpec(path.c_str()), start);
    static const uint32_t kTypes[] = {0x6F666634, 0x4D6E3031, 0x54657874, 0x56657220};
    for (uint32_t type : kTypes) {
      uint16_t count = table.CountResources(type, 0);
      for (uint16_t n = 0; n < count && n < 64; ++n) {
        int32_t id = 0;
        if (xGuard([&] { id = table.GetNthResourceId(type, n, 0); }) != 0) break;
        void* block = nullptr;
        xGuard([&] { block = table.LoadText(type, id, 0); });
        xFreeResource(block);
      }
    }
  });
  table.CloseAll();
  return 0;
}
