// Inputs the SRF fuzz target once failed on, run the way it runs them: the
// first byte picks the start offset, the rest is the file.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "SrfFixture.h"
#include "duvo/media/SrfFileTable.h"
#include "duvo/media/xResource.h"

namespace {

using SrfRegression = SrfFixture;

TEST_F(SrfRegression, FuzzFindsStayFixed) {
  std::filesystem::path dir = std::filesystem::path(ZEV_TEST_SOURCE_DIR) / "tests/duvo_media/regressions";
  int inputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 4) continue;
    ++inputs;
    std::string path = write("input.srf", std::vector<uint8_t>(bytes.begin() + 4, bytes.end()));
    SrfFileTable table;
    xGuard([&] {
      table.Open(0, xFileSpec(path.c_str()), bytes[0] % 16);
      for (uint32_t type : {0x6F666634u, 0x4D6E3031u, 0x54657874u, 0x56657220u}) {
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
  }
  EXPECT_GT(inputs, 0);
}

}  // namespace
