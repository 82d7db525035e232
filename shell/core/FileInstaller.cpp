#include "core/FileInstaller.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "core/LzExpander.h"
#include "core/SafeRelativePath.h"
#include "core/ShellPaths.h"
#include "plat/fileio.h"
#include "plat/path.h"

namespace shell {

std::string InstallTempName(std::string_view relativeName) {
  const std::string folder = DirectoryOf(relativeName);
  std::string temp(1, '.');
  temp += FileNameOf(relativeName);
  temp += ".zevinst";
  return folder.empty() ? temp : folder + "/" + temp;
}

int InstallExpandedFile(std::string_view source, std::string_view root, std::string_view relativeName,
                        const std::optional<FileManifest>& manifest, const std::function<void()>& beforeReplace,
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
  if (temp.sync() != 0 || temp.close() != 0) return fail(kInstallCannotWrite);
  if (expander.Compressed() && listedSize >= 0 && size != static_cast<uint64_t>(listedSize))
    return fail(kInstallWrongSize);

  if (manifest) {
    if (const ManifestEntry* entry = manifest->Find(relativeName); entry && (entry->size != size ||
                                                                             entry->digest != digest.Final()))
      return fail(kInstallNotInManifest);
  }
  if (beforeReplace) beforeReplace();
  if (plat::replaceFileAtomically(tempPath, destination) != 0) return fail(kInstallCannotWrite);
  return 0;
}

}  // namespace shell
