// Dispatch files through ReadDispatchFile, with and without the client INI's
// overrides; every accepted record must hold what the game relies on.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "duvo/core/xError.h"
#include "game/startup/ClientIniSettings.h"
#include "game/startup/DispatchFileReader.h"
#include "plat/profile.h"
#include "plat/tempdir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The folder is made once per process, mkdtemp filling in the X's in place; each later run
  // overwrites the same file.
  static const std::string path = [] {
    std::string pattern = plat::tempFolder() + "fuzz-dispatch-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern + "/Dispatch.ini";
  }();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  // The path stays the same while its contents change, so cached text from the previous input must
  // not answer for this one.
  plat::flushProfileCache();
  ClientIniSettings overrides;
  // This byte is also the first of the file itself, so a file starting with '[' (0x5B, odd) runs
  // with the overrides.
  if (size > 0 && (data[0] & 1)) {
    overrides.listBotNick = "inibot";
    overrides.listServerPort = 7000;
  }
  DispatchInfo info;
  // Stays false if an error ends the guarded call early, so the checks below see only records the
  // reader accepted.
  bool accepted = false;
  xGuard([&] {
    accepted = ReadDispatchFile(xFileSpec(path.c_str()), VersionNumber(1, 0, 0, VersionNumber::kUnset), "ZNT",
                                overrides, info);
  });
  if (!accepted) return 0;
  // The counts are checked first because the loop below uses one as its bound.
  if (info.contentServerCount < 1 || info.contentServerCount > DispatchInfo::kMaxServers) std::abort();
  if (info.gameListServerCount < 1 || info.gameListServerCount > DispatchInfo::kMaxServers) std::abort();
  for (int32_t i = 0; i < info.gameListServerCount; ++i) {
    const GameListServerInfo& server = info.gameListServers[i];
    if (server.channelName.empty() || server.botNickname.empty() || server.botNickname == kDispatchMissing)
      std::abort();
  }
  return 0;
}
