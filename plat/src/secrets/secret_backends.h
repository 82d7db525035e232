#pragma once
// The two places of the secret store (internal). Each answers for itself;
// secret_store.cpp chooses between them.

#include <string>
#include <string_view>

#include "plat/secret_store.h"

namespace plat::secrets {

// The desktop's secret service.
// True when a session bus is there and the default collection exists and is
// unlocked (asked afresh on every call).
bool serviceUsable();
bool serviceStore(const SecretName& name, std::string_view label, std::string_view secret);
// True when found (secret filled).
bool serviceLookup(const SecretName& name, std::string& secret);
// True when nothing of that name is left in the service (an unusable service
// counts as failure unless no bus is there at all, which holds nothing).
bool serviceDelete(const SecretName& name);

// The user's private file.
bool fileStore(const SecretName& name, std::string_view secret);
bool fileLookup(const SecretName& name, std::string& secret);
// True when nothing of that name is left in the file.
bool fileDelete(const SecretName& name);
// The file: zevHome()/secrets/secrets.txt.
std::string secretFilePath();

}  // namespace plat::secrets
