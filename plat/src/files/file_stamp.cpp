#include "files/file_stamp.h"

#include <ctime>

namespace plat {
namespace {

int64_t nanoseconds(const timespec& ts) { return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec; }

// File system clocks tick coarsely (a few milliseconds); two seconds leaves
// room for file systems with coarser times.
constexpr int64_t kRecentNs = 2000000000;

}  // namespace

FileStamp FileStamp::fromStat(const struct stat& st) {
  FileStamp stamp;
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.size = st.st_size;
  stamp.modifiedNs = nanoseconds(st.st_mtim);
  stamp.changedNs = nanoseconds(st.st_ctim);
  return stamp;
}

std::optional<FileStamp> FileStamp::ofPath(const std::string& nativePath) {
  struct stat st {};
  if (::stat(nativePath.c_str(), &st) != 0) return std::nullopt;
  return fromStat(st);
}

bool FileStamp::isRecent() const {
  timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  const int64_t latest = modifiedNs > changedNs ? modifiedNs : changedNs;
  return nanoseconds(now) - latest < kRecentNs;
}

}  // namespace plat
