#pragma once
// Secrets kept for the user: the desktop's secret service when one answers,
// otherwise a file only the user may read.
//
// A secret is named by a collection (the program's name for a group of
// secrets, such as "ZEVshell passwords") and an account within it; names are
// compared exactly, so a caller that wants case-insensitive accounts folds
// them first. Secrets and names are 8-bit texts of any bytes.
//
// Places:
// - The secret service (freedesktop.org Secret Service, through libsecret,
//   loaded when first needed): used when a session bus is there and the
//   default collection exists and is unlocked. Nothing here ever asks the
//   user to unlock it: a locked or missing collection counts as no service,
//   so no call can hang on a prompt. Every call gives up after a bound
//   (five seconds) when the service does not answer.
// - The private file: $ZEV_HOME/secrets/secrets.txt (ZEV_HOME as in
//   plat/path.h zevHome), in a folder of mode 0700, the file itself mode
//   0600, rewritten atomically under an inter-process lock; one line per
//   secret, every text in hexadecimal. Its only protection is those
//   permissions.
//
// storeSecret writes to the service when it is usable, else to the file, and
// keeps one copy: a secret stored in the service is removed from the file.
// lookupSecret asks the service first, then the file. deleteSecret removes
// the secret from both. Secrets are never traced. Thread-safe; the calls
// block while the service answers.

#include <string>
#include <string_view>

namespace plat {

enum class SecretPlace {
  none,           // nowhere (a store that failed, a lookup that found nothing)
  secretService,  // the desktop's secret service
  privateFile,    // the user's private file
};

struct SecretName {
  std::string_view collection;  // non-empty
  std::string_view account;     // non-empty
};

// The place a store would use now.
SecretPlace usableSecretPlace();

// Stores (or replaces) the secret; label is what the desktop's keyring shows
// for it. Returns where it went, none when it could be kept nowhere.
[[nodiscard]] SecretPlace storeSecret(const SecretName& name, std::string_view label, std::string_view secret);

// The stored secret and its place; none (secret emptied) when there is none.
[[nodiscard]] SecretPlace lookupSecret(const SecretName& name, std::string& secret);

// Removes the secret from every place; true when no copy is left (also when
// there was none).
bool deleteSecret(const SecretName& name);

}  // namespace plat
