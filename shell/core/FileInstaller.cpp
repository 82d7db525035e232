#include "core/FileInstaller.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "core/LzExpander.h"
#include "core/SafeRelativePath.h"
#include "core/ShellPaths.h"
#include "plat/fileio.h"
#include "plat/path.h"

namespace shell {
namespace {

// How many flushes of one batch may wait on the disk at the same time.
constexpr size_t kFlushThreads = 16;

}  // namespace

std::string InstallTempName(std::string_view relativeName) {
  const std::string folder = DirectoryOf(relativeName);
  std::string temp(1, '.');
  temp += FileNameOf(relativeName);
  temp += ".zevinst";
  return folder.empty() ? temp : folder + "/" + temp;
}

int PrepareExpandedFile(std::string_view source, std::string_view root, std::string_view relativeName,
                        const std::optional<FileManifest>& manifest, PreparedInstall& prepared,
                        const std::function<bool()>& keepGoing, int64_t listedSize) {
  if (!IsSafeRelativePath(relativeName)) return kInstallCannotCreate;
  LzExpander expander;
  if (const int error = expander.Open(source); error != 0) return error;

  const std::string tempName = InstallTempName(relativeName);
  const int fd = plat::openConfined(root, tempName, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644, false);
  if (fd < 0) return kInstallCannotCreate;
  plat::File temp(fd);
  const std::string tempPath = plat::joinPath(root, tempName);
  const std::string destination = plat::joinPath(root, relativeName);
  auto fail = [&](int code) {
    temp.close();
    (void)plat::deleteFile(tempPath);
    return code;
  };
  // A replaced file keeps its permissions.
  struct stat old {};
  if (::stat(plat::toNativePath(destination).c_str(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);

  Sha256 digest;
  uint64_t size = 0;
  std::vector<char> buffer(65536);
  for (;;) {
    const int got = expander.Read(buffer.data(), buffer.size());
    if (got < 0) return fail(got);
    if (got == 0) break;
    if (keepGoing && !keepGoing()) return fail(kInstallStopped);
    if (temp.write(buffer.data(), static_cast<size_t>(got)).error != 0) return fail(kInstallCannotWrite);
    digest.Update(buffer.data(), static_cast<size_t>(got));
    size += static_cast<uint64_t>(got);
  }
  if (expander.Compressed() && listedSize >= 0 && size != static_cast<uint64_t>(listedSize))
    return fail(kInstallWrongSize);
  if (manifest) {
    if (const ManifestEntry* entry = manifest->Find(relativeName); entry && (entry->size != size ||
                                                                             entry->digest != digest.Final()))
      return fail(kInstallNotInManifest);
  }
  // The disk starts writing now; the batch's flush then mostly finds it done.
  (void)::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  prepared.tempPath = tempPath;
  prepared.destination = destination;
  prepared.temp = std::move(temp);
  return 0;
}

std::vector<int> CommitPreparedInstalls(std::vector<PreparedInstall>& batch, const std::function<void()>& beforeReplace) {
  std::vector<int> results(batch.size(), 0);
  // The new bytes are on the disk before any name points at them, so a
  // crash leaves each file old or whole.
  // The flushes run side by side: the file system then commits its journal
  // for many of them at once instead of once a file.
  auto flush = [&](size_t i) {
    const bool flushed = batch[i].temp.sync() == 0;
    if (batch[i].temp.close() != 0 || !flushed) results[i] = kInstallCannotWrite;
  };
  std::atomic<size_t> next{0};
  auto flushSome = [&] {
    for (size_t i; (i = next++) < batch.size();) flush(i);
  };
  std::vector<std::thread> helpers;
  for (size_t n = std::min<size_t>(kFlushThreads, batch.size()); n > 1; --n) helpers.emplace_back(flushSome);
  flushSome();
  for (std::thread& helper : helpers) helper.join();
  std::vector<std::string> folders;
  for (size_t i = 0; i < batch.size(); ++i) {
    if (results[i] == 0) {
      if (beforeReplace) beforeReplace();
      if (plat::replaceFileAtomically(batch[i].tempPath, batch[i].destination) == 0) {
        const std::string folder = plat::toNativePath(DirectoryOf(batch[i].destination));
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
        continue;
      }
      results[i] = kInstallCannotWrite;
    }
    (void)plat::deleteFile(batch[i].tempPath);
  }
  // The renames themselves last past a crash once their folders are flushed.
  for (const std::string& folder : folders) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) continue;
    (void)::fsync(fd);
    ::close(fd);
  }
  return results;
}

int InstallExpandedFile(std::string_view source, std::string_view root, std::string_view relativeName,
                        const std::optional<FileManifest>& manifest, const std::function<void()>& beforeReplace,
                        const std::function<bool()>& keepGoing, int64_t listedSize) {
  std::vector<PreparedInstall> batch(1);
  if (const int error = PrepareExpandedFile(source, root, relativeName, manifest, batch[0], keepGoing, listedSize);
      error != 0)
    return error;
  return CommitPreparedInstalls(batch, beforeReplace)[0];
}

}  // namespace shell
