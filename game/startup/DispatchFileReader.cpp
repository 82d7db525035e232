/*
 * Reads a downloaded dispatch file into a DispatchInfo and decides whether it can be used. The
 * header is checked first, for version and then product; after that the server lists are read from
 * numbered sections whose name prefixes the header gives. Client INI values then replace parts of
 * the first game-list server, and entries that are still incomplete are removed. Absent keys
 * travel as the text kDispatchMissing until one of the steps tests for it.
 */
#include "game/startup/DispatchFileReader.h"

#include <cstdio>
#include <cstring>

#include "duvo/io/xFileProfile.h"

namespace {
constexpr const char* kHeader = "Dispatch File";
constexpr uint32_t kValueSize = 513;  // values of up to 512 characters
constexpr size_t kPrefixLength = 99;
constexpr int32_t kDefaultHttpPort = 80;
constexpr int32_t kDefaultIrcPort = 6667;

// The marker is the default passed to every text read, so a key that is absent can be told from
// one that has a value.
bool missing(const xString& value) { return value == kDispatchMissing; }

xString readText(const xFileSpec& file, const char* section, const char* key) {
  char value[kValueSize];
  IniReadString(file, section, key, kDispatchMissing, value, kValueSize);
  return xString(value);
}

// "<prefix> <n>", the prefix cut to 99 characters.
xString sectionName(const xString& prefix, int n) {
  // The 16 extra bytes hold the blank, a number of up to 11 characters with its sign, and the
  // terminator.
  char name[kPrefixLength + 16];
  std::snprintf(name, sizeof name, "%.*s %d", static_cast<int>(kPrefixLength), prefix.c_str(), n);
  return xString(name);
}

// Cuts to kNameSize - 1 characters and always terminates; the destination must have room for
// kNameSize bytes.
void copyCut(char* out, const char* text) {
  std::snprintf(out, GameListServerInfo::kNameSize, "%s", text);
}

// A password that is not given is empty: servers without one are common.
xString passwordOrEmpty(const xString& value) { return missing(value) ? xString() : value; }

void readContentServers(const xFileSpec& file, DispatchInfo& info) {
  const xString prefix = readText(file, kHeader, "Content Server Section");
  // Sections are numbered from 1 without gaps: if number 2 has no host, number 3 is never looked
  // at. The limit keeps the count within the array.
  for (int n = 1; info.contentServerCount < DispatchInfo::kMaxServers; ++n) {
    const xString section = sectionName(prefix, n);
    xString host = readText(file, section.c_str(), "HTTP Server Name");
    if (missing(host)) break;
    ContentServerInfo& server = info.contentServers[info.contentServerCount++];
    server.host = host;
    // A port that is not given is the HTTP port, not 0.
    server.port = IniReadInt(file, section.c_str(), "HTTP Server Port", kDefaultHttpPort);
  }
}

void readGameListServers(const xFileSpec& file, DispatchInfo& info) {
  const xString prefix = readText(file, kHeader, "Game List Server Section");
  for (int n = 1; info.gameListServerCount < DispatchInfo::kMaxServers; ++n) {
    const xString section = sectionName(prefix, n);
    xString name = readText(file, section.c_str(), "IRC Server Name");
    if (missing(name)) break;
    GameListServerInfo& server = info.gameListServers[info.gameListServerCount++];
    copyCut(server.serverName, name.c_str());
    server.port = static_cast<uint16_t>(IniReadInt(file, section.c_str(), "IRC Server Port", kDefaultIrcPort));
    copyCut(server.password, passwordOrEmpty(readText(file, section.c_str(), "IRC Server Password")).c_str());
    // The channel name and the bot's nickname keep the marker when absent, so that
    // dropUnusableGameListServers can recognise them; the passwords become empty instead.
    server.channelName = readText(file, section.c_str(), "IRC Channel Name");
    server.channelPassword = passwordOrEmpty(readText(file, section.c_str(), "IRC Channel Password"));
    server.botNickname = readText(file, section.c_str(), "IRC Bot Nickname");
  }
}

// An empty text or a port of 0 leaves the file's value in place, so the INI can replace a password
// but cannot blank it.
void applyOverrides(const ClientIniSettings& ini, GameListServerInfo& server) {
  if (!ini.listServerName.empty()) copyCut(server.serverName, ini.listServerName.c_str());
  if (!ini.listServerPassword.empty()) copyCut(server.password, ini.listServerPassword.c_str());
  if (!ini.listChannelName.empty()) server.channelName = ini.listChannelName;
  if (!ini.listChannelPassword.empty()) server.channelPassword = ini.listChannelPassword;
  if (!ini.listBotNick.empty()) server.botNickname = ini.listBotNick;
  if (ini.listServerPort != 0) server.port = static_cast<uint16_t>(ini.listServerPort);
}

// An entry without a channel or a bot cannot be used: the player would wait
// for a bot that never answers. Such entries are dropped, the rest move up.
void dropUnusableGameListServers(DispatchInfo& info) {
  int32_t kept = 0;
  for (int32_t i = 0; i < info.gameListServerCount; ++i) {
    const GameListServerInfo& server = info.gameListServers[i];
    const bool usable = !missing(server.channelName) && !server.channelName.empty() &&
                        !missing(server.botNickname) && !server.botNickname.empty();
    if (!usable) continue;
    // kept is never above i, so an entry is overwritten only after it was examined. With A, B and
    // C and B unusable, C moves to index 1 and the count becomes 2.
    if (kept != i) info.gameListServers[kept] = server;
    ++kept;
  }
  // Resets the slots left over at the end, which would otherwise still hold copies of moved or
  // dropped entries.
  for (int32_t i = kept; i < info.gameListServerCount; ++i) info.gameListServers[i] = GameListServerInfo();
  info.gameListServerCount = kept;
}
}  // namespace

bool ReadDispatchFile(const xFileSpec& file, const VersionNumber& expectedVersion, const char* productCode,
                      const ClientIniSettings& overrides, DispatchInfo& info) {
  // The record is reset before any check, so a refused file leaves it only partly filled; the
  // contents count only when the result is true.
  info = DispatchInfo();
  xString version = readText(file, kHeader, "File Version");
  info.fileVersion.Parse(missing(version) ? "" : version.c_str());
  if (info.fileVersion != expectedVersion) return false;

  info.showId = readText(file, kHeader, "Show ID");
  info.showName = readText(file, kHeader, "Show Name");
  // A null product code is compared as an empty text.
  if (info.showId != (productCode ? productCode : "")) return false;
  info.updateScriptPath = readText(file, kHeader, "KEM Update Script Server Path");

  readContentServers(file, info);
  readGameListServers(file, info);
  // Comes before the dropping for two reasons: the INI may supply the channel or bot that the
  // first entry lacks, and index 0 is still the first server listed in the file. With no entry in
  // the file, the overrides do not create one.
  if (info.gameListServerCount > 0) applyOverrides(overrides, info.gameListServers[0]);
  dropUnusableGameListServers(info);
  // One usable server of each kind is the least that is accepted.
  return info.contentServerCount > 0 && info.gameListServerCount > 0;
}
