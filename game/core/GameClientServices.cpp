/*
 * Holds data about the player and the library, and reads and writes the client INI. Callers reach
 * the object through a global pointer that falls back to a default object. The player settings are
 * INI calls with a section named after the nickname, so nickname and INI path must both be set
 * before those settings belong to the right player and file. The clock counts from StartClock and
 * keeps state between calls to follow tick wraps.
 */
#include "game/core/GameClientServices.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "duvo/core/WordTokenizer.h"
#include "duvo/core/xAllocator.h"
#include "duvo/core/xClock.h"
#include "duvo/core/xCurrentFolder.h"
#include "plat/fileio.h"
#include "plat/profile.h"
#include "plat/registry.h"

namespace {
GameClientServices gDefaultServices;
// Not owned: whoever installs an object must take it out again before destroying it. Null selects
// the default.
GameClientServices* gServices = nullptr;

// Relative INI names are the library's: they resolve against its current folder.
bool fileExists(const xString& path) { return plat::fileExists(xResolvePath(path.c_str())); }

bool hasIniExtension(const char* word) {
  size_t n = std::strlen(word);
  // The length test keeps the pointer inside the word when it is short; ".INI" counts as well.
  return n >= 4 && strcasecmp(word + n - 4, ".ini") == 0;
}
}  // namespace

GameClientServices* GetGameClientServices() { return gServices ? gServices : &gDefaultServices; }
void SetGameClientServices(GameClientServices* services) { gServices = services; }

GameClientServices::GameClientServices() = default;

void GameClientServices::SetNickname(const char* nickname) { nickname_ = nickname ? nickname : ""; }

void GameClientServices::GetVersion(int* major, int* minor, int* build, int* revision) const {
  if (major) *major = version_[0];
  if (minor) *minor = version_[1];
  if (build) *build = version_[2];
  if (revision) *revision = version_[3];
}

void GameClientServices::SetVersion(int major, int minor, int build, int revision) {
  version_[0] = major;
  version_[1] = minor;
  version_[2] = build;
  version_[3] = revision;
}

xString GameClientServices::GetUserAgent() const {
  char text[64];
  std::snprintf(text, sizeof text, "%s/%d.%d", "ZNT", version_[0], version_[1]);
  return text;
}

void GameClientServices::StartClock() {
  clockStart_ = xGetMilliseconds();
  clockNotBelow_ = true;
  clockWraps_ = 0;
}

uint32_t GameClientServices::GetClockSeconds() {
  uint32_t t = xGetMilliseconds();
  // A wrap is counted once, when the tick is first seen below the start value, so the clock has to
  // be read at least once in that stretch.
  if (clockNotBelow_ && t < clockStart_) ++clockWraps_;
  clockNotBelow_ = t >= clockStart_;
  // Rounds up: 1 ms gives 1, 1001 ms gives 2.
  if (t >= clockStart_) return clockWraps_ * 4294967u + (t - clockStart_ + 999) / 1000;
  // Below the start the last wrap is not full yet, so the missing part is taken off: start
  // 4294967000, tick 704 and one wrap give 4294967 - 4294966 = 1 second.
  return clockWraps_ * 4294967u - (clockStart_ - t) / 1000;
}

xString GameClientServices::ReadInstallerOriginId() const {
  xString result = "err";
  plat::HKEY key = nullptr;
  if (plat::regOpenKey(plat::HKEY_LOCAL_MACHINE, kRegistryKey, plat::KEY_ALL_ACCESS, &key) != plat::ERROR_SUCCESS)
    return result;
  char buffer[261] = {};
  plat::DWORD size = 260;
  plat::DWORD type = 0;
  if (plat::regQueryValue(key, kInstallerOriginValue, &type, reinterpret_cast<plat::BYTE*>(buffer), &size) ==
      plat::ERROR_SUCCESS) {
    // The stored text may come without a closing zero; 260 is the last index of the buffer.
    buffer[size < 260 ? size : 260] = '\0';
    result = buffer;
  }
  plat::regCloseKey(key);
  return result;
}

int GameClientServices::TakeFirstLogonFlag() {
  int flag = firstLogon_;
  firstLogon_ = 0;
  return flag;
}

void GameClientServices::ChooseClientIni(const char* commandLine, const char* libraryFolder) {
  WordTokenizer words;
  words.Tokenize(commandLine ? commandLine : "", WordTokenizer::kMaxLine);
  xString folder = libraryFolder ? libraryFolder : "";
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  xString candidate;
  if (words.GetWordCount() >= 2 && hasIniExtension(words.GetWord(1))) candidate = words.GetWord(1);
  // A missing file named on the command line counts like none: the library folder is tried next,
  // then the current folder.
  if (candidate.empty() || !fileExists(candidate)) candidate = folder + "Zant.ini";
  if (!fileExists(candidate)) candidate = "Zant.ini";
  // Nothing was found, so the path in the library folder is kept although no file is there.
  if (!fileExists(candidate)) candidate = folder + "Zant.ini";
  iniPath_ = candidate;
}

xString GameClientServices::ReadIniString(const char* section, const char* key, const char* defaultText) const {
  char buffer[255];
  plat::getPrivateProfileString(section, key, defaultText, buffer, sizeof buffer, xResolvePath(iniPath_.c_str()).c_str());
  return buffer;
}

int32_t GameClientServices::ReadIniInt(const char* section, const char* key, int32_t defaultNumber) const {
  xString text = ReadIniString(section, key, kIniMissing);
  // The marker tells a missing key from one holding 0; text that is not a number reads as 0.
  if (text == kIniMissing) return defaultNumber;
  return std::atoi(text.c_str());
}

void GameClientServices::WriteIniString(const char* section, const char* key, const char* text) const {
  // A settings file that cannot be written keeps its old value; the game goes on.
  (void)plat::writePrivateProfileString(section, key, text, xResolvePath(iniPath_.c_str()).c_str());
}

void GameClientServices::WriteIniInt(const char* section, const char* key, int32_t number) const {
  WriteIniString(section, key, xToString(number).c_str());
}

xString GameClientServices::PlayerSettingsSection() const { return "Settings for " + nickname_; }

xString GameClientServices::GetPlayerSetting(const char* key, const char* defaultText) const {
  return ReadIniString(PlayerSettingsSection().c_str(), key, defaultText);
}

int32_t GameClientServices::GetPlayerSettingInt(const char* key, int32_t defaultNumber) const {
  return ReadIniInt(PlayerSettingsSection().c_str(), key, defaultNumber);
}

void GameClientServices::SetPlayerSetting(const char* key, const char* text) const {
  WriteIniString(PlayerSettingsSection().c_str(), key, text);
}

void GameClientServices::SetPlayerSettingInt(const char* key, int32_t number) const {
  WriteIniInt(PlayerSettingsSection().c_str(), key, number);
}
