// The helper that deletes spent downloads: every file handed to it is gone
// once Finish returns (or the helper is destroyed), nothing else is touched,
// and it serves again after a Finish.
#include "core/BackgroundDeletes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ShellTestHome.h"

namespace {

namespace fs = std::filesystem;

class BackgroundDeletesTest : public shell_test::ShellTestHome {
 protected:
  std::string File(const std::string& name) {
    home_.write("spent/" + name, std::string(4096, 'x'));
    return home_ / ("spent/" + name);
  }
};

TEST_F(BackgroundDeletesTest, EveryQueuedFileIsGoneAfterFinishAndOthersStay) {
  const std::string kept = File("kept");
  shell::BackgroundDeletes deletes;
  std::vector<std::string> spent;
  for (int i = 0; i < 40; ++i) spent.push_back(File("f" + std::to_string(i)));
  for (const std::string& path : spent) deletes.Delete(path);
  deletes.Delete(home_ / "spent/never-there");  // a missing file is passed over
  deletes.Finish();
  for (const std::string& path : spent) EXPECT_FALSE(fs::exists(path)) << path;
  EXPECT_TRUE(fs::exists(kept));

  // After a Finish the helper starts again, and its end finishes the queue.
  const std::string later = File("later");
  {
    shell::BackgroundDeletes again;
    again.Delete(later);
    deletes.Delete(kept);
    deletes.Finish();
  }
  EXPECT_FALSE(fs::exists(later));
  EXPECT_FALSE(fs::exists(kept));
}

}  // namespace
