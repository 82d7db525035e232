#pragma once
// The members who logged in on this user account, and their remembered
// passwords. Under HKEY_CURRENT_USER\Software\ZEV\ZEVshell\Players\<member>
// the shell keeps the member's last-login stamp (a 64-bit file time whose
// low half is the value "LastLIHigh" and whose high half is "LastLILow").
// The older client's Software\Tamber\TamberNW\Players\<member> ("Password",
// "TimeStamp") is only read.
//
// Remembered passwords live in plat's secret store (plat/secret_store.h):
// the desktop's secret service when one runs, else the user's private file.
// Older versions of the shell kept an encrypted "Sesame" value in the
// member's key, whose key anybody could derive from the member name; such a
// value is still read, moved into the secret store and then deleted.
//
// Member names are compared without regard to case, as the registry's key
// names are. Thread-safe as the registry and the secret store are.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/PasswordKey.h"

namespace shell {

// Decrypts an old "Sesame" value; empty when it cannot (the login manager).
class PasswordBlockCipher {
 public:
  virtual ~PasswordBlockCipher() = default;
  virtual std::string DecryptPassword(const PasswordKeyBytes& key, const std::vector<uint8_t>& bytes) = 0;
};

// The secret store's collection of the shell's passwords.
inline constexpr std::string_view kPasswordCollection = "ZEVshell member passwords";

// After a successful authentication: creates Players\<member>; with
// RememberPass on keeps the password in the secret store (and deletes an old
// "Sesame" value once it is kept); otherwise, when forget is set, removes
// the stored password and any old "Sesame" value.
void StorePlayerPassword(std::string_view member, std::string_view password, bool forget);

// The remembered password: the secret store's, else an old "Sesame" value
// decrypted through cipher (when given) and moved into the store, else the
// older client's plain "Password"; empty when there is none.
std::string LoadPlayerPassword(std::string_view member, PasswordBlockCipher* cipher);

// Writes the current UTC time as the member's last-login stamp.
void StampPlayerLogin(std::string_view member);
// The member's stamp (a missing low half reads 0, a missing high half 1),
// or with older the older client's "TimeStamp" sign-extended (0 when missing).
int64_t GetPlayerStamp(std::string_view member, bool older);

struct RememberedPlayer {
  std::string name;
  int64_t stamp = 0;
};
// The members under the shell's Players key, and under the older client's.
std::vector<RememberedPlayer> ListRememberedPlayers();
std::vector<RememberedPlayer> ListOldPlayers();

// Appends the member names for the Login dialog to out, most recent first
// (equal stamps keep their order): the shell's members (without
// currentMember unless allMembers), then with includeOlder the older
// client's members not listed yet. Returns out's size.
size_t ListPlayers(std::vector<std::string>& out, bool allMembers, bool includeOlder, std::string_view currentMember);

}  // namespace shell
