#pragma once
// The shell's own manifest: manifest.sig in the shell folder, fetched with
// the configuration, checked with the key compiled into the shell. What the
// self-update and the library loaders ask before they trust a file.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/FileManifest.h"
#include "plat/types.h"

namespace shell {

inline constexpr const char* kManifestFile = "manifest.sig";

// The DER public key the shell checks manifests with (a build setting).
std::span<const uint8_t> ManifestPublicKey();
// True when that key is the testbed's, whose private half is published.
bool ManifestKeyIsTestbeds();

// The shell folder's manifest when it is there and verifies; nullopt
// otherwise (the log says why).
std::optional<FileManifest> LoadShellManifest();

// Checks the file below the shell folder named relativeName (files.lst form).
ManifestCheck CheckShellFile(std::string_view relativeName);

// Loads a library only when the file it resolves to lies in the shell folder
// and matches the manifest; null otherwise, with the reason in why. Names
// resolve as plat's loader resolves them ("ZEVAuth.dll" is ZEVAuth.so
// beside the program, a bare name against the shell folder).
plat::HMODULE LoadVerifiedModule(std::string_view name, std::string* why = nullptr);

}  // namespace shell
