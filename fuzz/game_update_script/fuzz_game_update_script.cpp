// Update scripts through UpdateScript::ExecuteScript in a private folder
// holding a few of the game's files; no download starts. Deletes and renames
// must stay inside the folder: a file beside it is checked every run.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "duvo/core/EventHandler.h"
#include "duvo/core/xError.h"
#include "duvo/io/xFile.h"
#include "game/startup/UpdateScript.h"
#include "plat/profile.h"
#include "plat/tempdir.h"

namespace {

struct Folder {
  std::string outside, game;
  Folder() {
    std::string pattern = plat::tempFolder() + "fuzz-update-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    outside = pattern;
    game = outside + "/game";
    mkdir(game.c_str(), 0700);
    std::ofstream(outside + "/victim.txt") << "keep";
    xFileStartup(20);
  }
};

void write(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Folder folder;
  static EventHandler root(nullptr);
  // Files the script may test, delete or rename.
  std::ofstream(folder.game + "/a.txt") << "a";
  std::ofstream(folder.game + "/Words.srf") << "not an srf";
  write(folder.game + "/UpdateScript.ini", data, size);
  plat::flushProfileCache();
  {
    UpdateScript script(&root);
    script.SetProgramFileSpec(xFileSpec((folder.game + "/Zantor.so").c_str()));
    xGuard([&] { script.ExecuteScript(xFileSpec((folder.game + "/UpdateScript.ini").c_str())); });
  }
  std::ifstream victim(folder.outside + "/victim.txt");
  std::string kept;
  victim >> kept;
  if (kept != "keep") std::abort();  // a name left the program's folder
  return 0;
}
