#pragma once
// FileManifest: the signed list of the files the shell may install, run or
// load, served by the configuration server beside shell.cfg and files.lst.
// Everything the update servers send travels over plain HTTP, so integrity
// rests on this signature: a file whose name or digest is not in a manifest
// that verifies is never loaded, run or handed to the self-updater.
//
// Text form (lines end in LF; CR before it is ignored):
//   ZEV manifest 1
//   <SHA-256 of the installed file, 64 hex digits> <size in bytes> <name>
//   ...
//   signature <hex bytes>
// The name is the rest of its line, relative to the shell folder (either
// separator); names are compared without regard to case and separator. The
// signature is the authentication library's signature (ElGamal over the MD5
// digest of the signed bytes) of everything before the "signature" line.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Sha256.h"

namespace shell {

struct ManifestEntry {
  std::string name;
  uint64_t size = 0;
  Sha256::Digest digest{};
};

class FileManifest {
 public:
  static constexpr size_t kMaxBytes = 1u << 20;
  static constexpr size_t kMaxEntries = 10000;

  // The entries of text when it is well formed and its signature verifies
  // with the DER public key; nullopt otherwise.
  static std::optional<FileManifest> Verify(std::string_view text, std::span<const uint8_t> publicKeyDer);

  // The signed text for entries (writing side: tools and tests); empty when
  // the private key does not sign or an entry's name is not a safe path.
  static std::string Sign(const std::vector<ManifestEntry>& entries, std::span<const uint8_t> privateKeyDer);

  // The entry of name, or null.
  const ManifestEntry* Find(std::string_view name) const;
  const std::vector<ManifestEntry>& Entries() const { return entries_; }

  // The form names are compared in: lower case, "\" as "/".
  static std::string NameKey(std::string_view name);

 private:
  std::vector<ManifestEntry> entries_;
};

// Whether a file on disk is the one a manifest lists.
enum class ManifestCheck {
  kMatches,
  kNoManifest,  // no manifest, or one that does not verify
  kNotListed,
  kMismatch,    // different size or digest
  kUnreadable,
};

// The digest and size of the file at path; false when it cannot be read.
bool DigestOfFile(std::string_view path, Sha256::Digest& digest, uint64_t& size);

// Checks the file at path against the entry of name.
ManifestCheck CheckFileAgainst(const std::optional<FileManifest>& manifest, std::string_view name,
                               std::string_view path);

// Text for the log ("matches", "not listed", ...).
const char* ManifestCheckText(ManifestCheck check);

}  // namespace shell
