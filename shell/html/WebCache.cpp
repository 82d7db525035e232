/*
 * Keeps bodies on disk as pairs of files and finds them again by key. Lookup, removal and storing
 * go through HashKey for the file name; different keys can share a hash, so the full key in the
 * metadata's first line decides. LookupCache yields a CachedCopy, which LoadCachedBody can then
 * read. StoreCache adds an entry and leaves older ones of the same key alone, and a lookup prefers
 * the lowest usable number, so a replacement needs RemoveCacheEntry first. PurgeWebCache goes by
 * file age and reads no keys.
 */
#include "html/WebCache.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace html {
namespace {

constexpr size_t kMaxMetadataSize = 16384;
constexpr uint64_t kFileTimeUnixOffset = 116444736000000000ull;  // 1601 to 1970 in 100 ns units
// 86,400 seconds times 10,000,000 units of 100 ns.
constexpr uint64_t kFileTimePerDay = 864000000000ull;

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// "M" + 24 hex digits + "." + 3 hex digits: only such names are ours.
bool IsMetadataName(const std::string& name) {
  if (name.size() != 29 || name[0] != 'M' || name[25] != '.') return false;
  for (size_t i = 1; i < 25; ++i)
    if (!IsHex(name[i])) return false;
  for (size_t i = 26; i < 29; ++i)
    if (!IsHex(name[i])) return false;
  return true;
}

// The data file of a metadata file: same folder, "D" for "M".
std::string DataFileOf(const std::string& metadataPath) {
  // PathOf puts a slash before the name, so the character after the last slash is the 'M'.
  std::string data = metadataPath;
  data[data.rfind('/') + 1] = 'D';
  return data;
}

// Reads a regular file of at most `limit` bytes; a symbolic link as the last path part is refused
// by O_NOFOLLOW. The checks use fstat on the open descriptor, so they concern the very file that
// is read.
bool ReadWhole(const std::string& path, std::string& out, uint64_t limit) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > limit) {
    ::close(fd);
    return false;
  }
  out.resize(static_cast<size_t>(st.st_size));
  size_t done = 0;
  while (done < out.size()) {
    ssize_t n = ::read(fd, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A file that shrank after fstat ends the loop early and fails the length check below, so a
    // partial text is not reported as success.
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  if (done != out.size()) return false;
  return true;
}

// write may take only part of the data, so the loop goes on from where it stopped. Size 0 succeeds
// at once.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// The lines of a metadata file, without their CR LF or LF.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Empty lines are kept, because callers go by line number: an entry without an ETag still has
  // its size on the fourth line. A final LF adds no extra line.
  while (start < text.size()) {
    size_t lf = text.find('\n', start);
    size_t stop = lf == std::string::npos ? text.size() : lf;
    std::string line = text.substr(start, stop - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    if (lf == std::string::npos) break;
    start = lf + 1;
  }
  return lines;
}

bool ParseSize(const std::string& text, uint64_t& size) {
  // Nineteen digits give at most 9999999999999999999, which fits in 64 bits, so the sum below
  // cannot overflow. On failure `size` may hold a partial value.
  if (text.empty() || text.size() > 19) return false;
  size = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    size = size * 10 + static_cast<uint64_t>(c - '0');
  }
  return true;
}

// A validator goes into a request line: one with control characters is not kept.
std::string CleanValidator(const std::string& value) {
  // An empty result means there is no validator; the entry itself is still kept.
  if (value.size() > 1024) return {};
  for (unsigned char c : value)
    if (c < 0x20 || c == 0x7F) return {};
  return value;
}

bool FileLength(const std::string& path, uint64_t& length) {
  struct stat st;
  // lstat does not follow a symbolic link, so a link fails the regular-file test, in line with
  // O_NOFOLLOW in ReadWhole.
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  length = static_cast<uint64_t>(st.st_size);
  return true;
}

}  // namespace

std::string WebCache::CacheKey(const std::string& host, const std::string& path) { return "HTTP://" + host + path; }

std::string WebCache::HashKey(const std::string& key) {
  uint8_t sums[12] = {};
  // Byte i is added to slot i % 12. "AB" gives "4142" and twenty zeros; thirteen times 'A' puts
  // 130, or "82", in the first slot. Swapping characters twelve apart leaves the hash unchanged,
  // so a hash match alone proves nothing.
  for (size_t i = 0; i < key.size(); ++i) sums[i % 12] = static_cast<uint8_t>(sums[i % 12] + static_cast<uint8_t>(key[i]));
  static const char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (uint8_t s : sums) {
    text += kHex[s >> 4];
    text += kHex[s & 15];
  }
  return text;
}

bool WebCache::IsStorableKey(const std::string& key) {
  if (key.empty() || key.size() > kMaxKeyLength) return false;
  // A CR or LF in the key would shift the metadata lines that LookupCache reads by number.
  for (unsigned char c : key)
    if (c <= 0x20 || c == 0x7F) return false;
  return true;
}

std::vector<std::string> WebCache::MetadataFiles(const std::string& hash) const {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder_.c_str());
  // A folder that cannot be opened looks like one without entries.
  if (!dir) return names;
  std::string prefix = "M" + hash + ".";
  while (struct dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name.compare(0, prefix.size(), prefix) == 0 && IsMetadataName(name)) names.push_back(name);
  }
  ::closedir(dir);
  // The names differ only in three uppercase hex digits, so text order is number order and lookups
  // do not depend on readdir's order.
  std::sort(names.begin(), names.end());
  return names;
}

WebCache::LookupResult WebCache::LookupCache(const std::string& key) const {
  LookupResult result;
  if (!Enabled() || !IsStorableKey(key)) return result;
  for (const std::string& name : MetadataFiles(HashKey(key))) {
    std::string text;
    if (!ReadWhole(PathOf(name), text, kMaxMetadataSize)) continue;
    std::vector<std::string> lines = Lines(text);
    // Keys are compared exactly and whole: /A and /a are different pages.
    if (lines.empty() || lines[0] != key) continue;
    // Makes the indexes up to 4 valid for a short file. Missing lines become empty, and an empty
    // size line fails ParseSize.
    lines.resize(5);
    CachedCopy copy;
    copy.metadataFile = PathOf(name);
    // The data file is ours by name; line 2 is written for the record only.
    copy.dataFile = DataFileOf(copy.metadataFile);
    copy.etag = CleanValidator(lines[2]);
    copy.lastModified = CleanValidator(lines[4]);
    uint64_t length = 0;
    // The length check also rejects an entry whose body is still being written by another thread.
    if (ParseSize(lines[3], copy.size) && FileLength(copy.dataFile, length) && length == copy.size) {
      result.usable = true;
      result.copy = copy;
      return result;
    }
    // The search goes on after a bad entry, so a result can be usable and still have this flag
    // set.
    result.replaceCachedCopy = true;
  }
  return result;
}

bool WebCache::LoadCachedBody(const CachedCopy& copy, std::vector<char>& data) const {
  std::string bytes;
  if (!ReadWhole(copy.dataFile, bytes, kMaxBodySize)) return false;
  data.assign(bytes.begin(), bytes.end());
  // The vector is one longer than the body: a 10-byte body gives 11 elements.
  data.push_back('\0');
  return true;
}

bool WebCache::RemoveCacheEntry(const std::string& key) const {
  if (!Enabled()) return true;
  for (const std::string& name : MetadataFiles(HashKey(key))) {
    std::string text;
    std::string path = PathOf(name);
    if (!ReadWhole(path, text, kMaxMetadataSize)) continue;
    std::vector<std::string> lines = Lines(text);
    if (lines.empty() || lines[0] != key) continue;
    ::unlink(DataFileOf(path).c_str());
    // The data file goes first: if the work stops in between, the metadata file left behind still
    // lets a later removal or purge find the entry. ENOENT counts as success, as another thread
    // may have deleted it already.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return false;
  }
  return true;
}

bool WebCache::StoreCache(const std::string& key, const std::string& etag, const std::string& lastModified,
                          const char* body, size_t size) const {
  if (!Enabled() || !IsStorableKey(key) || size > kMaxBodySize) return false;
  std::string hash = HashKey(key);
  for (int n = 0; n < kMaxEntriesPerHash; ++n) {
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, ".%03X", n);
    std::string metadata = PathOf("M" + hash + suffix);
    // O_EXCL makes creating the metadata file the claim on this number, so it must come before the
    // data file. EEXIST means the number is taken and the next is tried; any other error ends the
    // attempt.
    int fd = ::open(metadata.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    std::string data = DataFileOf(metadata);
    std::string lines = key + "\r\n" + data + "\r\n" + CleanValidator(etag) + "\r\n" + std::to_string(size) +
                        "\r\n" + CleanValidator(lastModified) + "\r\n";
    bool ok = WriteAll(fd, lines.data(), lines.size());
    // close stands first so that it runs even after a failed write, and its own error counts too.
    ok = (::close(fd) == 0) && ok;
    if (ok) {
      // O_TRUNC instead of O_EXCL: the number is already claimed, so a leftover data file without
      // metadata is simply overwritten.
      int dfd = ::open(data.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
      ok = dfd >= 0 && WriteAll(dfd, body, size);
      if (dfd >= 0) ok = (::close(dfd) == 0) && ok;
    }
    if (!ok) {
      // A half-written entry would only be found unusable later; drop it now.
      ::unlink(data.c_str());
      ::unlink(metadata.c_str());
    }
    return ok;
  }
  return false;
}

int WebCache::PurgeWebCache(uint64_t now, int expiryDays) const {
  if (!Enabled()) return 0;
  // The default 14 days make 12,096,000,000,000 units. A negative count would wrap to a huge limit
  // when made unsigned, so it is raised to 0, which selects entries of any age.
  uint64_t limit = static_cast<uint64_t>(std::max(expiryDays, 0)) * kFileTimePerDay;
  // Names are collected before anything is deleted, so the folder does not change under readdir.
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(folder_.c_str())) {
    while (struct dirent* entry = ::readdir(dir))
      if (IsMetadataName(entry->d_name)) names.push_back(entry->d_name);
    ::closedir(dir);
  }
  std::sort(names.begin(), names.end());
  int deleted = 0;
  for (const std::string& name : names) {
    std::string path = PathOf(name);
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    uint64_t written = kFileTimeUnixOffset + static_cast<uint64_t>(st.st_mtim.tv_sec) * 10000000ull +
                       static_cast<uint64_t>(st.st_mtim.tv_nsec) / 100;
    // The first test guards the unsigned subtraction, which would wrap for a file dated after
    // `now`. An entry exactly at the limit is deleted.
    if (now < written || now - written < limit) continue;
    ::unlink(DataFileOf(path).c_str());
    // The first metadata file that cannot be deleted ends the purge; the count covers those
    // deleted before it.
    if (::unlink(path.c_str()) != 0) break;
    ++deleted;
  }
  return deleted;
}

uint64_t WebCache::FileTimeNow() {
  auto since = std::chrono::system_clock::now().time_since_epoch();
  // system_clock counts from 1970, so the offset moves it to 1601: one second after the Unix epoch
  // gives 116444736010000000.
  return kFileTimeUnixOffset + static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100);
}

}  // namespace html
