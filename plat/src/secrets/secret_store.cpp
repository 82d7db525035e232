/*
 * Stores a secret in one of two backends, a secret service or a private file, and reports which
 * one took or supplied it. Storing and looking up try the service first and fall back to the file,
 * while deletion goes to both. No state is kept here between calls.
 */
#include "plat/secret_store.h"

#include "plat/trace.h"
#include "secrets/secret_backends.h"

namespace plat {
namespace {
bool valid(const SecretName& name) { return !name.collection.empty() && !name.account.empty(); }
}  // namespace

SecretPlace usableSecretPlace() {
  return secrets::serviceUsable() ? SecretPlace::secretService : SecretPlace::privateFile;
}

SecretPlace storeSecret(const SecretName& name, std::string_view label, std::string_view secret) {
  if (!valid(name)) return SecretPlace::none;
  if (secrets::serviceStore(name, label, secret)) {
    // One copy only: an older copy in the file would outlive the service's.
    if (!secrets::fileDelete(name)) debugTrace("secrets: an older copy in the private file could not be removed");
    return SecretPlace::secretService;
  }
  if (secrets::fileStore(name, secret)) return SecretPlace::privateFile;
  debugTrace("secrets: a secret could be kept nowhere");
  return SecretPlace::none;
}

SecretPlace lookupSecret(const SecretName& name, std::string& secret) {
  secret.clear();
  if (!valid(name)) return SecretPlace::none;
  if (secrets::serviceLookup(name, secret)) return SecretPlace::secretService;
  if (secrets::fileLookup(name, secret)) return SecretPlace::privateFile;
  return SecretPlace::none;
}

bool deleteSecret(const SecretName& name) {
  // Such a name is refused by storeSecret, so there is nothing to delete and the call counts as
  // done.
  if (!valid(name)) return true;
  // Both results are taken before they are combined: with the calls inside the && a failed service
  // deletion would skip the file.
  const bool service = secrets::serviceDelete(name);
  const bool file = secrets::fileDelete(name);
  return service && file;
}

}  // namespace plat
