// The library's current folder: a data file found through ".\" on the search
// path, the client INI and a resource swap all reach the same file through
// one relative name, however far the process's own folder is from it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "duvo/core/xCurrentFolder.h"
#include "duvo/core/xError.h"
#include "duvo/io/xFile.h"
#include "duvo/io/xFileProfile.h"
#include "duvo/media/SrfManager.h"
#include "game/core/GameClientServices.h"
#include "plat/path.h"
#include "plat/profile.h"

namespace {

class LibraryFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::path(std::getenv("ZEV_BINARY_DIR")) / "test-output" / "game_net" /
             ("library-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // The process's folder must not hold the file, or a wrong resolution
    // would go unnoticed.
    ASSERT_FALSE(std::filesystem::exists(std::filesystem::path(plat::currentFolder()) / "Zant.ini"));
    xSetCurrentFolder(folder.c_str());
    xFileStartup(10);
    xFileResetSearchPath();
    ASSERT_EQ(xGuard([] { xFileAddToSearchPath(xFileSpec(".\\")); }), 0);
    plat::flushProfileCache();
  }
  void TearDown() override {
    xFileResetSearchPath();
    xFileCleanup();
    xSetCurrentFolder(nullptr);
    std::filesystem::remove_all(folder);
    plat::flushProfileCache();
  }
  void write(const char* name, const std::string& text) { std::ofstream(folder / name, std::ios::binary) << text; }
  // The whole file as the file layer opens it by name on the search path.
  static std::string readThroughSearchPath(const char* name) {
    std::string text;
    int16_t code = xGuard([&] {
      unsigned short volatile handle = xFileOpen(name, 2);
      char buffer[256];
      uint32_t n = xFileRead(handle, buffer, sizeof buffer);
      if (n != 0xFFFFFFFFu) text.assign(buffer, n);
      xFileClose(handle);
    });
    EXPECT_EQ(code, 0) << name;
    return text;
  }

  std::filesystem::path folder;
};

TEST_F(LibraryFolder, ADataFileTheIniAndASwapReachTheSameFile) {
  const std::string first = "[Client]\r\nGotoGameRoom=3\r\n";
  write("Zant.ini", first);
  EXPECT_EQ(readThroughSearchPath("Zant.ini"), first);

  GameClientServices services;
  services.SetClientIniPath("Zant.ini");
  EXPECT_EQ(services.ReadIniInt("Client", "GotoGameRoom", 0), 3);
  char value[16] = {};
  xFileGetProfileString(xFileSpec(".\\Zant.ini"), "Client", "GotoGameRoom", "none", value, sizeof value);
  EXPECT_STREQ(value, "3");

  const std::string second = "[Client]\r\nGotoGameRoom=4\r\n";
  write("Zant.new", second);
  SrfManager manager(nullptr);
  int32_t entry = manager.AddFile("Zant.ini", "File", "Zant.ini", nullptr);
  manager.SetReplacement(entry, "Zant.new");
  manager.ApplyReplacements();
  EXPECT_EQ(manager.GetReplacementPath(entry), "");
  plat::flushProfileCache();
  EXPECT_EQ(readThroughSearchPath("Zant.ini"), second);
  EXPECT_EQ(services.ReadIniInt("Client", "GotoGameRoom", 0), 4);

  // Writes land there too, and the helpers' checks see them.
  services.WriteIniInt("Client", "NoSoundSupport", 1);
  std::ifstream in(folder / "Zant.ini", std::ios::binary);
  EXPECT_NE(std::string(std::istreambuf_iterator<char>(in), {}).find("NoSoundSupport=1"), std::string::npos);
  EXPECT_EQ(xFileExists(xFileSpec("Zant.ini")), 1);
  EXPECT_EQ(xFileExists(xFileSpec("Zant.new")), 0);
}

TEST_F(LibraryFolder, RootedPathsStandAsTheyAre) {
  EXPECT_EQ(std::string(xResolvePath("Srf\\Main.srf")), folder.string() + "/Srf\\Main.srf");
  EXPECT_EQ(std::string(xResolvePath("/tmp/x")), "/tmp/x");
  EXPECT_EQ(std::string(xResolvePath("\\Zantor\\x")), "\\Zantor\\x");
  EXPECT_EQ(std::string(xResolvePath("C:\\Zantor\\x")), "C:\\Zantor\\x");
  EXPECT_EQ(std::string(xResolvePath("")), "");
  EXPECT_EQ(std::string(xResolvePath(nullptr)), "");
}

}  // namespace
