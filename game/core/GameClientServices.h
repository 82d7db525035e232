#pragma once
// The small services the game client answers for the rest of the game: who
// the player is, the room's join mode, the library version, the game clock,
// the installer origin, the client INI and the per-player settings. The game
// client owns one and installs it with SetGameClientServices; until then
// (and in tests) a default object serves. Game thread only.

#include <cstdint>
#include <string>
#include <string_view>

#include "duvo/core/xAllocator.h"

class GameClientServices {
 public:
  static constexpr const char* kUndefinedNickname = "-undefined-";
  static constexpr const char* kIniMissing = "<<default>>";
  static constexpr const char* kRegistryKey = "Software\\Pellory\\Vorzel\\Zantor";
  static constexpr const char* kInstallerOriginValue = "Installer Origin ID";

  GameClientServices();
  virtual ~GameClientServices() = default;

  // The player's nickname ("-undefined-" until the game objects exist).
  const char* GetNickname() const { return nickname_.c_str(); }
  void SetNickname(const char* nickname);
  uint32_t GetUserId() const { return userId_; }
  void SetUserId(uint32_t id) { userId_ = id; }
  int16_t IsAdult() const { return adult_; }
  void SetAdult(int16_t adult) { adult_ = adult; }
  // 1 chosen for the player, 2 picked from the list, 3 joined a friend.
  int32_t GetJoinMode() const { return joinMode_; }
  void SetJoinMode(int32_t mode) { joinMode_ = mode; }
  // The library's four-part file version.
  void GetVersion(int* major, int* minor, int* build, int* revision) const;
  void SetVersion(int major, int minor, int build, int revision);
  // "ZNT/<major>.<minor>".
  xString GetUserAgent() const;

  // Game clock in seconds since StartClock (wrap-safe over tick wraps), on
  // the library clock (xGetMilliseconds).
  void StartClock();
  uint32_t GetClockSeconds();
  uint32_t GetGameTime() { return GetClockSeconds(); }

  // The registry value "Installer Origin ID" under HKLM, or "err".
  virtual xString ReadInstallerOriginId() const;
  // 1 for the first logon since the library was loaded, then 0.
  int TakeFirstLogonFlag();
  // Set when the player or the server asked to quit; the logoff carries it.
  int16_t IsQuitRequested() const { return quitRequested_; }
  void SetQuitRequested(int16_t flag) { quitRequested_ = flag; }

  // Client INI: chooses the file from the command line's second word (an
  // existing ".ini"), else "Zant.ini" in `libraryFolder`.
  void ChooseClientIni(const char* commandLine, const char* libraryFolder);
  void SetClientIniPath(std::string_view path) { iniPath_ = path; }
  const xString& GetClientIniPath() const { return iniPath_; }
  // At most 254 characters; the default when the key is missing.
  xString ReadIniString(const char* section, const char* key, const char* defaultText) const;
  // The default when the key is missing, else the value as atoi reads it.
  int32_t ReadIniInt(const char* section, const char* key, int32_t defaultNumber) const;
  void WriteIniString(const char* section, const char* key, const char* text) const;
  void WriteIniInt(const char* section, const char* key, int32_t number) const;
  // "Settings for " + nickname.
  xString PlayerSettingsSection() const;
  xString GetPlayerSetting(const char* key, const char* defaultText) const;
  int32_t GetPlayerSettingInt(const char* key, int32_t defaultNumber) const;
  void SetPlayerSetting(const char* key, const char* text) const;
  void SetPlayerSettingInt(const char* key, int32_t number) const;

 private:
  xString nickname_ = kUndefinedNickname;
  uint32_t userId_ = 0;
  int16_t adult_ = 0;
  int32_t joinMode_ = 1;
  int version_[4] = {0, 0, 0, 0};
  uint32_t clockStart_ = 0;
  bool clockNotBelow_ = false;
  uint32_t clockWraps_ = 0;
  int firstLogon_ = 1;
  int16_t quitRequested_ = 0;
  xString iniPath_ = "Zant.ini";
};

// The installed services (a default object when none was installed).
GameClientServices* GetGameClientServices();
// Installs `services` (not owned); null restores the default object.
void SetGameClientServices(GameClientServices* services);
