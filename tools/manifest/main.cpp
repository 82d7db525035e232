// zevmanifest: writes the shell's signed file manifest.
//   zevmanifest PRIVATE-KEY.der OUTPUT [NAME=FILE ...]
// lists each NAME (as the shell names the file, relative to its folder)
// with the SHA-256 and size of FILE (the file as it is installed, expanded),
// and signs the list with the private key (DER {p, q, g, y, x}).
#include <cstdio>
#include <string>
#include <vector>

#include "core/FileManifest.h"
#include "plat/fileio.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: zevmanifest PRIVATE-KEY.der OUTPUT [NAME=FILE ...]\n");
    return 2;
  }
  std::string key;
  if (plat::readWholeFile(argv[1], key, 1 << 16) != 0) {
    std::fprintf(stderr, "zevmanifest: cannot read the key %s\n", argv[1]);
    return 1;
  }
  std::vector<shell::ManifestEntry> entries;
  for (int i = 3; i < argc; ++i) {
    const std::string argument = argv[i];
    const size_t equals = argument.find('=');
    if (equals == std::string::npos || equals == 0) {
      std::fprintf(stderr, "zevmanifest: %s is not NAME=FILE\n", argv[i]);
      return 2;
    }
    shell::ManifestEntry entry;
    entry.name = argument.substr(0, equals);
    if (!shell::DigestOfFile(argument.substr(equals + 1), entry.digest, entry.size)) {
      std::fprintf(stderr, "zevmanifest: cannot read %s\n", argument.substr(equals + 1).c_str());
      return 1;
    }
    entries.push_back(entry);
  }
  const std::vector<uint8_t> keyBytes(key.begin(), key.end());
  const std::string text = shell::FileManifest::Sign(entries, keyBytes);
  if (text.empty()) {
    std::fprintf(stderr, "zevmanifest: the key does not sign, or a name leaves the shell folder\n");
    return 1;
  }
  if (plat::writeWholeFileAtomically(argv[2], text) != 0) {
    std::fprintf(stderr, "zevmanifest: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
