// The private file of the secret store: one line per secret, collection,
// account and secret in hexadecimal, so any byte is safe in any field. The
// file is read whole (bounded), changed in memory and written back through a
// new file of mode 0600 renamed over the old one, all under an flock of the
// folder, so two processes never lose each other's changes.
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <vector>

#include "files/private_folder.h"
#include "plat/fileio.h"
#include "plat/path.h"
#include "plat/trace.h"
#include "secrets/secret_backends.h"

namespace plat::secrets {
namespace {

constexpr size_t kMaxFileBytes = 1u << 20;

struct Entry {
  std::string collection, account, secret;
};

void wipe(std::string& text) {
  if (!text.empty()) explicit_bzero(text.data(), text.size());
  text.clear();
}

void wipe(std::vector<Entry>& entries) {
  for (Entry& e : entries) wipe(e.secret);
  entries.clear();
}

std::string folderPath() { return zevHome() + "/secrets"; }

std::string toHex(std::string_view bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool fromHex(std::string_view hex, std::string& out) {
  out.clear();
  if (hex.size() % 2 != 0) return false;
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int high = hexValue(hex[i]), low = hexValue(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    out.push_back(static_cast<char>(high * 16 + low));
  }
  return true;
}

// Lines that are not three hexadecimal fields are skipped: a damaged file
// loses those lines only.
std::vector<Entry> parse(std::string_view text) {
  std::vector<Entry> entries;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const size_t first = line.find(' ');
    const size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    if (second == std::string_view::npos) continue;
    Entry e;
    if (fromHex(line.substr(0, first), e.collection) &&
        fromHex(line.substr(first + 1, second - first - 1), e.account) &&
        fromHex(line.substr(second + 1), e.secret) && !e.collection.empty() && !e.account.empty()) {
      entries.push_back(std::move(e));
    } else {
      wipe(e.secret);
    }
  }
  return entries;
}

// The folder's flock plus this process's mutex (flock is per open file, so
// threads of one process are kept apart by the mutex).
class FileLock {
 public:
  explicit FileLock(const std::string& folder) : guard_(mutex()) {
    fd_ = ::open((folder + "/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) return;
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~FileLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  static std::mutex& mutex() {
    static std::mutex m;
    return m;
  }
  std::lock_guard<std::mutex> guard_;
  int fd_ = -1;
};

// Reads the file; false when it exists but cannot be read as ours (a
// symbolic link, not a regular file, another owner, too large).
bool readEntries(std::vector<Entry>& entries) {
  entries.clear();
  const int fd = ::open(secretFilePath().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return errno == ENOENT;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() ||
      static_cast<uint64_t>(st.st_size) > kMaxFileBytes) {
    ::close(fd);
    debugTrace("secrets: the private file is not a private file of this user; left alone");
    return false;
  }
  std::string text(static_cast<size_t>(st.st_size), '\0');
  size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  text.resize(got);
  entries = parse(text);
  wipe(text);
  return true;
}

bool writeEntries(const std::string& folder, const std::vector<Entry>& entries) {
  std::string text;
  for (const Entry& e : entries) {
    text += toHex(e.collection) + ' ' + toHex(e.account) + ' ' + toHex(e.secret) + '\n';
  }
  std::string temp = folder + "/.secrets-XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);  // mode 0600
  if (fd < 0) {
    wipe(text);
    return false;
  }
  bool ok = ::fchmod(fd, 0600) == 0;
  size_t put = 0;
  while (ok && put < text.size()) {
    const ssize_t n = ::write(fd, text.data() + put, text.size() - put);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else put += static_cast<size_t>(n);
  }
  wipe(text);
  ok = ok && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), secretFilePath().c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

bool matches(const Entry& e, const SecretName& name) {
  return e.collection == name.collection && e.account == name.account;
}

}  // namespace

std::string secretFilePath() { return folderPath() + "/secrets.txt"; }

bool fileStore(const SecretName& name, std::string_view secret) {
  const std::string folder = folderPath();
  if (ensurePrivateFolder(folder) != 0) return false;
  FileLock lock(folder);
  if (!lock.held()) return false;
  std::vector<Entry> entries;
  if (!readEntries(entries)) return false;
  bool replaced = false;
  for (Entry& e : entries) {
    if (!matches(e, name)) continue;
    if (e.secret == secret) {  // kept already: no rewrite (and no flush) for every login
      wipe(entries);
      return true;
    }
    wipe(e.secret);
    e.secret.assign(secret);
    replaced = true;
  }
  if (!replaced) entries.push_back({std::string(name.collection), std::string(name.account), std::string(secret)});
  const bool ok = writeEntries(folder, entries);
  wipe(entries);
  return ok;
}

bool fileLookup(const SecretName& name, std::string& secret) {
  wipe(secret);
  const std::string folder = folderPath();
  if (!fileExists(secretFilePath())) return false;
  if (ensurePrivateFolder(folder) != 0) return false;
  FileLock lock(folder);
  std::vector<Entry> entries;
  if (!lock.held() || !readEntries(entries)) return false;
  bool found = false;
  for (Entry& e : entries) {
    if (!found && matches(e, name)) {
      secret = e.secret;
      found = true;
    }
  }
  wipe(entries);
  return found;
}

bool fileDelete(const SecretName& name) {
  const std::string folder = folderPath();
  if (!fileExists(secretFilePath())) return true;
  if (ensurePrivateFolder(folder) != 0) return false;
  FileLock lock(folder);
  std::vector<Entry> entries;
  if (!lock.held() || !readEntries(entries)) return false;
  std::vector<Entry> kept;
  for (Entry& e : entries) {
    if (matches(e, name)) wipe(e.secret);
    else kept.push_back(std::move(e));
  }
  const bool ok = kept.size() == entries.size() || writeEntries(folder, kept);
  wipe(entries);
  wipe(kept);
  return ok;
}

}  // namespace plat::secrets
