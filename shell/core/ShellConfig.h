#pragma once
// shell.cfg: the configuration the shell fetches at every start. Lines
// "key = value" (keys without regard to case, both sides trimmed; a line
// without "=" sets nothing); unknown keys are ignored; a
// repeated key overwrites the earlier value, except the two server lists,
// which keep every line in file order.
#include <string>
#include <string_view>
#include <vector>

#include "ServerAddress.h"

namespace shell {

using zevauth::ServerAddress;

struct ShellConfig {
  int width = 0;
  int height = 0;
  bool fullScreen = false;
  bool noResize = false;
  bool movies = true;
  std::vector<ServerAddress> updateServers;
  std::vector<ServerAddress> directoryServers;  // handed to the login manager
  std::string displayURL;
  std::string defaultEndPage;
  std::string adServer;
  std::string bannerTags;
  std::string sponsorTags;
  int bannerFrequency = 0;
  std::string updateBase = "/zev/";
  std::string shellVersion;
  std::string reqFields;
  std::string readFields;
};

// Applies every line of text to config; false when an overlong line ended
// the reading early (what came before it stays applied).
bool ParseShellConfigText(std::string_view text, ShellConfig& config);

// ZEVShell.ini UseFullScreen: present and not empty overrides fullScreen
// ("y..." or "1" full screen, anything else windowed).
void ApplyUseFullScreen(std::string_view value, ShellConfig& config);

}  // namespace shell
