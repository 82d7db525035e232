/*
 * Turns the text of shell.cfg into the fields of a ShellConfig. ParseShellConfigText lets
 * ForEachConfigLine cut the text into lines and hands the trimmed halves of each to Apply, which
 * picks the field. Values go straight into the caller's config, so fields that no line names keep
 * what they had, and parsing twice into one config lengthens the server lists. ApplyUseFullScreen
 * has to run after the parse, or a "fullscreen" line would override it.
 */
#include "core/ShellConfig.h"

#include <cctype>
#include <cstdlib>

#include "core/ConfigLines.h"

namespace shell {
namespace {

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// Reads leading digits only: "800x600" gives 800, and text without a number gives 0, so
// "fullscreen = yes" means off. The copy supplies the terminating zero that atoi needs.
int Number(std::string_view value) { return std::atoi(std::string(value).c_str()); }

void Apply(std::string_view key, std::string_view value, ShellConfig& config) {
  const std::string k = Lower(key);
  const std::string v(value);
  if (k == "width") config.width = Number(value);
  else if (k == "height") config.height = Number(value);
  else if (k == "fullscreen") config.fullScreen = Number(value) != 0;
  else if (k == "noresize") config.noResize = Number(value) != 0;
  else if (k == "movies") config.movies = Number(value) != 0;
  else if (k == "updateserver") config.updateServers.push_back(ServerAddress::Parse(v));
  else if (k == "directoryserver") config.directoryServers.push_back(ServerAddress::Parse(v));
  else if (k == "displayurl") config.displayURL = v;
  else if (k == "defaultendpage") config.defaultEndPage = v;
  else if (k == "adserver") config.adServer = v;
  else if (k == "bannertags") config.bannerTags = v;
  else if (k == "sponsortags") config.sponsorTags = v;
  else if (k == "bannerfrequency") config.bannerFrequency = Number(value);
  else if (k == "updatebase") config.updateBase = v;
  else if (k == "shellversion") config.shellVersion = v;
  else if (k == "reqfields") config.reqFields = v;
  else if (k == "readfields") config.readFields = v;
}

}  // namespace

bool ParseShellConfigText(std::string_view text, ShellConfig& config) {
  return ForEachConfigLine(text, [&](std::string_view line) {
    // Only the first "=" splits, so a URL value may contain more of them.
    const size_t equals = line.find('=');
    // A line without "=" is a key with an empty value, which sets nothing:
    // a lone "movies" leaves the movies on.
    if (equals == std::string_view::npos) return;
    Apply(Trimmed(line.substr(0, equals)), Trimmed(line.substr(equals + 1)), config);
  });
}

void ApplyUseFullScreen(std::string_view value, ShellConfig& config) {
  if (value.empty()) return;
  const std::string lower = Lower(value);
  // "1" must match whole: "10" means windowed.
  config.fullScreen = lower[0] == 'y' || lower == "1";
}

}  // namespace shell
