// The word filter loaded through the resource manager from a real SRF file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "WordFilterResource.h"
#include "duvo/core/EventHandler.h"
#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"
#include "duvo/io/xFile.h"
#include "duvo/io/xFileSpec.h"
#include "duvo/media/SrfManager.h"
#include "game/net/WordFilter.h"
#include "game/net/WordFilterSrfSource.h"
#include "tools/srf/srf_writer.h"

namespace {

TEST(WordFilterSrf, LoadsTheTextResourceOfTheFilterFileAndMissesOthers) {
  // The process id in the folder's name keeps test processes running side by side from writing the
  // same file.
  std::filesystem::path folder = std::filesystem::path(std::getenv("ZEV_BINARY_DIR")) / "test-output" /
                                 "game_net" / (std::to_string(getpid()) + "-srf");
  std::filesystem::create_directories(folder);
  std::string path = (folder / "Filter.srf").string();
  srftool::SrfResource text;
  text.type = srftool::fourCharTag("Text");
  // Load(0) below finds its list under this id, so 0 stands for the standard list and not for a
  // resource numbered 0.
  text.id = 1000;
  text.data = wordfilter::BuildResource({"bad", "*ugly*"});
  ASSERT_TRUE(srftool::writeFile(path, srftool::buildSrf({text})));

  xFileStartup(10);
  xFileResetSearchPath();
  // Adding a path may raise an error, which needs the frame that xGuard sets up.
  xGuard([&] { xFileAddToSearchPath(xFileSpec((folder.string() + "/").c_str())); });
  EventHandler root(nullptr);
  SrfManager manager(&root);
  int32_t file = manager.AddSrfFile("Filter.srf", "Filter.srf", nullptr);
  manager.RegisterId(1000, "Text", file);
  EventHandler user(&root);
  UseResourceManagerForWordFilter(&user);
  EXPECT_EQ(xGuard([] { WordFilter::Load(0); }), 0);
  EXPECT_EQ(WordFilter::CheckWord("bad"), 0);
  // Stars at both ends match inside a word: "snuglyx" holds "ugly" from its third letter.
  EXPECT_EQ(WordFilter::CheckWord("snuglyx"), 0);
  EXPECT_EQ(WordFilter::CheckWord("good"), 1);
  EXPECT_EQ(manager.GetUserCount(manager.FindResourceById(1000, "Text")), 0);  // released after the load
  EXPECT_EQ(xGuard([] { WordFilter::Load(1001); }), ERR_FILE_MISSING);

  // The filter's list and source are global and outlive this test, while the source was set up
  // with the local handler "user". Both are dropped before the file system is closed and the
  // folder deleted.
  WordFilter::Clear();
  WordFilter::SetResourceSource(nullptr);
  xFileResetSearchPath();
  xFileCleanup();
  std::filesystem::remove_all(folder);
}

}  // namespace
