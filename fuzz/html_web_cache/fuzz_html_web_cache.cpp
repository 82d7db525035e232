// The web cache's metadata file holding arbitrary bytes, beside a data file
// of a length the input chooses: a lookup serves only a copy whose data file
// is ours by name and has the recorded size, its validators are single clean
// lines, and removing the key leaves no entry of it.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "html/WebCache.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

const std::string& folder() {
  static const std::string path = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp ? tmp : "/tmp") + "/fuzz_html_web_cache-XXXXXX";
    if (::mkdtemp(dir.data()) == nullptr) {
      std::perror("fuzz_html_web_cache: cache folder");
      std::abort();
    }
    return dir;
  }();
  return path;
}

void writeFile(const std::string& path, const char* data, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    std::perror("fuzz_html_web_cache: cache file");
    std::abort();  // the reader cannot be reached
  }
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

bool cleanLine(const std::string& value) {
  for (unsigned char c : value)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const html::WebCache cache(folder());
  const std::string key = "HTTP://127.0.0.1:8080/page.html";
  const std::string hash = html::WebCache::HashKey(key);
  const std::string metadata = folder() + "/M" + hash + ".000";
  const std::string body = folder() + "/D" + hash + ".000";
  // Byte 0: the data file's length; byte 1: whether the key line is given, so
  // most inputs reach the lines after it.
  const std::string dataBytes(data[0] % 64, 'x');
  std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
  if (data[1] & 1) text = key + "\n" + text;
  writeFile(metadata, text.data(), text.size());
  writeFile(body, dataBytes.data(), dataBytes.size());

  const html::WebCache::LookupResult found = cache.LookupCache(key);
  if (found.usable) {
    check(found.copy.dataFile == body && found.copy.metadataFile == metadata);
    check(found.copy.size == dataBytes.size());
    check(cleanLine(found.copy.etag) && cleanLine(found.copy.lastModified));
    std::vector<char> loaded;
    check(cache.LoadCachedBody(found.copy, loaded));
    check(loaded.size() == dataBytes.size() + 1 && loaded.back() == 0);
  }
  check(cache.RemoveCacheEntry(key));
  check(!cache.LookupCache(key).usable && !cache.LookupCache(key).replaceCachedCopy);
  ::unlink(metadata.c_str());
  ::unlink(body.c_str());
  return 0;
}
