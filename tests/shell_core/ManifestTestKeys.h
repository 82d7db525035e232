#pragma once
// The testbed's manifest keys (the build's defaults) for signing test
// manifests, and a helper that lists files of a folder in a signed manifest.
#include <span>
#include <string>
#include <vector>

#include "../plat/paths/scratch_folder.h"
#include "core/FileManifest.h"

namespace shell_test {

inline std::vector<uint8_t> ReadKey(const std::string& path) {
  const std::string bytes = testing_support::readFile(path);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

inline std::vector<uint8_t> ManifestSigningKey() { return ReadKey(ZEV_TEST_MANIFEST_SIGNING_KEY); }

// An entry for bytes under name.
inline shell::ManifestEntry EntryFor(const std::string& name, const std::string& bytes) {
  return shell::ManifestEntry{name, bytes.size(), shell::Sha256::Of(bytes)};
}

// The signed manifest text for the entries.
inline std::string SignedManifest(const std::vector<shell::ManifestEntry>& entries) {
  return shell::FileManifest::Sign(entries, ManifestSigningKey());
}

}  // namespace shell_test
