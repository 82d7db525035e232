/*
 * Remembers members' passwords and last-login stamps, and lists the members for the Login dialog.
 * A password goes to the secret store, and the registry's old encrypted value is dropped once the
 * store has taken it. Loading works through the sources from newest to oldest and moves a
 * decrypted old value into the store on the way. Listing reads the stamps of both registry trees
 * and merges them into one order. Nothing is held here between calls: the state lives in the
 * settings and the secret store.
 */
#include "login/RememberedPasswords.h"

#include <string.h>

#include <algorithm>

#include "core/SettingsAccess.h"
#include "core/ShellLog.h"
#include "core/ShellSettings.h"
#include "core/ShellVersion.h"
#include "core/TextConversions.h"
#include "plat/secret_store.h"

namespace shell {
namespace {

constexpr std::string_view kOlderBaseKey = "Software\\Tamber\\TamberNW";

// The member name goes in as given, unlike in AccountOf: "Ann" and "Sesame" give
// Players\Ann\Sesame.
std::string PlayerValue(std::string_view member, std::string_view value) {
  std::string path = "Players\\";
  path.append(member).append("\\").append(value);
  return path;
}

// The secret store's account for a member: its name upper-cased, so that
// names differing in case, which share one registry key, share one password.
std::string AccountOf(std::string_view member) {
  std::string account(member);
  MakeUpper(account);
  return account;
}

// Storing, looking up and deleting all build their name here from AccountOf's result, so they
// agree on the entry.
plat::SecretName SecretNameOf(const std::string& account) { return {kPasswordCollection, account}; }

// Uses explicit_bzero because a compiler may drop an ordinary fill of memory that is not read
// again.
void Wipe(std::string& text) {
  if (!text.empty()) explicit_bzero(text.data(), text.size());
  text.clear();
}

// With equal lengths a match at position 0 covers both names entirely; without the length test a
// mere prefix could pass as the same name.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && FindNoCase(a, b) == 0;
}

// Keeps the password in the secret store; true when it is kept somewhere.
bool KeepPassword(std::string_view member, std::string_view password) {
  const std::string account = AccountOf(member);
  const plat::SecretPlace place =
      plat::storeSecret(SecretNameOf(account), "ZEVshell password of " + std::string(member), password);
  // Any place but none counts as kept, which lets the callers delete the old form.
  if (place == plat::SecretPlace::none) {
    WriteShellLog("The password of " + std::string(member) + " could not be remembered");
    return false;
  }
  return true;
}

// Our own old form of the password goes once the password is kept safely;
// the older client's plain value is that client's and is never touched.
void DeleteOldForm(std::string_view member) { SettingsDeleteKey(kUserRoot, PlayerValue(member, "Sesame")); }

}  // namespace

// The member's key is created even when no password is remembered, because ListRememberedPlayers
// finds members by these keys. With RememberPass off and forget false, a stored password stays as
// it is.
void StorePlayerPassword(std::string_view member, std::string_view password, bool forget) {
  SettingsCreateKey(kUserRoot, "Players\\" + std::string(member) + "\\");
  if (GetRememberPass()) {
    if (KeepPassword(member, password)) DeleteOldForm(member);
  } else if (forget) {
    // A failed removal is only logged; the old value is deleted all the same.
    if (!plat::deleteSecret(SecretNameOf(AccountOf(member))))
      WriteShellLog("The remembered password of " + std::string(member) + " could not be removed everywhere");
    DeleteOldForm(member);
  }
}

std::string LoadPlayerPassword(std::string_view member, PasswordBlockCipher* cipher) {
  std::string password;
  // A stored secret wins at once, so the registry is read only when the store has none.
  if (plat::lookupSecret(SecretNameOf(AccountOf(member)), password) != plat::SecretPlace::none) return password;
  const std::vector<uint8_t> sesame = SettingsReadBinary(kUserRoot, PlayerValue(member, "Sesame"));
  if (!sesame.empty() && cipher) {
    password = cipher->DecryptPassword(PasswordKey(member), sesame);
    if (!password.empty()) {
      // The password is returned whether or not the move succeeds; after a failed move the old
      // value stays and the next load tries again.
      if (KeepPassword(member, password)) DeleteOldForm(member);
      return password;
    }
  }
  Wipe(password);
  return SettingsReadString(kUserRoot, PlayerValue(member, "Password"), "", kOlderBaseKey);
}

void StampPlayerLogin(std::string_view member) {
  // Read once, so that both halves belong to the same moment; two readings could straddle a carry
  // into the high half.
  const uint64_t now = GetSystemFileTime();
  // The low half goes under "LastLIHigh" and the high half under
  // "LastLILow": the names are the other way round, and stay so for the
  // stamps already written.
  SettingsWriteDword(kUserRoot, PlayerValue(member, "LastLIHigh"), static_cast<uint32_t>(now));
  SettingsWriteDword(kUserRoot, PlayerValue(member, "LastLILow"), static_cast<uint32_t>(now >> 32));
}

int64_t GetPlayerStamp(std::string_view member, bool older) {
  if (older) {
    const uint32_t stamp = SettingsReadDword(kUserRoot, PlayerValue(member, "TimeStamp"), 0, kOlderBaseKey);
    // The cast through int32_t carries the sign: 0xFFFFFFFF becomes -1, not 4294967295.
    return static_cast<int64_t>(static_cast<int32_t>(stamp));
  }
  // With both halves missing the result is 1 << 32, that is 4294967296.
  const uint64_t low = SettingsReadDword(kUserRoot, PlayerValue(member, "LastLIHigh"), 0);
  const uint64_t high = SettingsReadDword(kUserRoot, PlayerValue(member, "LastLILow"), 1);
  return static_cast<int64_t>((high << 32) | low);
}

std::vector<RememberedPlayer> ListRememberedPlayers() {
  std::vector<std::string> names;
  SettingsListKeys(kUserRoot, "Players", names);
  std::vector<RememberedPlayer> players;
  for (std::string& name : names) {
    // Read before the move below, which leaves name without a dependable value.
    const int64_t stamp = GetPlayerStamp(name, false);
    players.push_back({std::move(name), stamp});
  }
  return players;
}

std::vector<RememberedPlayer> ListOldPlayers() {
  std::vector<std::string> names;
  SettingsListKeys(kUserRoot, "Players", names, kOlderBaseKey);
  std::vector<RememberedPlayer> players;
  for (std::string& name : names) {
    const int64_t stamp = GetPlayerStamp(name, true);
    players.push_back({std::move(name), stamp});
  }
  return players;
}

size_t ListPlayers(std::vector<std::string>& out, bool allMembers, bool includeOlder, std::string_view currentMember) {
  std::vector<RememberedPlayer> players;
  for (RememberedPlayer& player : ListRememberedPlayers()) {
    if (allMembers || !SameName(player.name, currentMember)) players.push_back(std::move(player));
  }
  if (includeOlder) {
    // Marks the end of the shell's own members. Only these are searched, so the older client's
    // names are not compared with each other. begin() is taken anew in each round because
    // push_back may move the elements.
    const size_t taken = players.size();
    for (RememberedPlayer& player : ListOldPlayers()) {
      const bool listed = std::any_of(players.begin(), players.begin() + static_cast<long>(taken),
                                      [&](const RememberedPlayer& p) { return p.name == player.name; });
      if (!listed) players.push_back(std::move(player));
    }
  }
  // Both kinds of stamp share one scale: a shell stamp with a nonzero high half is at least
  // 4294967296 and so precedes any older client's stamp, which is at most 2147483647.
  std::stable_sort(players.begin(), players.end(),
                   [](const RememberedPlayer& a, const RememberedPlayer& b) { return a.stamp > b.stamp; });
  for (RememberedPlayer& player : players) out.push_back(std::move(player.name));
  return out.size();
}

}  // namespace shell
