// The secret store's private file holding arbitrary bytes (a damaged or
// hostile file): a lookup never fails loudly, a secret stored beside what the
// file held reads back whole, and after a delete it is gone.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "secrets/secret_backends.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// A private home of this process's own, chosen before the store's first use.
const std::string& secretFile() {
  static const std::string path = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string home = std::string(tmp ? tmp : "/tmp") + "/fuzz_plat_secrets-XXXXXX";
    if (::mkdtemp(home.data()) == nullptr || ::setenv("ZEV_HOME", home.c_str(), 1) != 0) {
      std::perror("fuzz_plat_secrets: private home");
      std::abort();
    }
    ::mkdir((home + "/secrets").c_str(), 0700);
    return plat::secrets::secretFilePath();
  }();
  return path;
}

void writeFile(const std::string& path, const uint8_t* data, size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    std::perror("fuzz_plat_secrets: secret file");
    std::abort();  // the reader cannot be reached
  }
  size_t put = 0;
  while (put < size) {
    const ssize_t n = ::write(fd, data + put, size - put);
    if (n <= 0) std::abort();
    put += static_cast<size_t>(n);
  }
  ::close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = secretFile();
  writeFile(path, data, size);
  // Names taken from the input too, so a lookup can meet the file's own lines.
  const size_t cut = size < 8 ? size : 8;
  std::string collection(reinterpret_cast<const char*>(data), cut / 2);
  std::string account(reinterpret_cast<const char*>(data) + cut / 2, cut - cut / 2);
  if (collection.empty()) collection = "zev";
  if (account.empty()) account = "member";
  const plat::SecretName name{collection, account};

  std::string found;
  plat::secrets::fileLookup(name, found);
  const std::string secret(reinterpret_cast<const char*>(data), size < 64 ? size : 64);
  if (plat::secrets::fileStore(name, secret)) {
    std::string back;
    check(plat::secrets::fileLookup(name, back) && back == secret);
    check(plat::secrets::fileDelete(name));
    check(!plat::secrets::fileLookup(name, back));
  }
  return 0;
}
