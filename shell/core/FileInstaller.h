#pragma once
// Installing one fetched file: its expanded form (LzExpander.h) written into
// place below a folder without ever leaving a half file there.
//
// The expanded bytes go to a temporary file in the destination's own folder
// (".<name>.zevinst", opened through plat's confined open, so no folder on
// the way may be a symbolic link), which is flushed to the disk and then
// swapped in with one atomic replace. A crash at any point leaves the old
// file whole; a library the running program has loaded keeps its old file.
// When the signed manifest lists the file, the expanded bytes must be the
// ones it lists, else nothing is replaced.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/FileManifest.h"
#include "plat/fileio.h"

namespace shell {

// Install results besides 0 and the LZ layer's negative codes.
enum InstallError : int {
  kInstallCannotCreate = 9004,     // the destination (its temporary file) cannot be made
  kInstallNotInManifest = 9010,    // the expanded file differs from the manifest's entry
  kInstallStopped = 9011,          // keepGoing said stop; nothing was replaced
  kInstallUnsigned = 9012,         // a file the shell runs, loads or trusts that the manifest does not list
  kInstallWrongSize = 9013,        // a compressed file expands to another size than files.lst gives
  kInstallCannotWrite = 65536,     // the expanded data cannot be written completely
};

// Expands source into root + relativeName. 0 on success. The destination's
// folder must exist. keepGoing, when given, is asked after every 64 KB, so a
// stop never waits for a large file. beforeReplace, when given, runs after
// the new file is flushed and before it replaces the old one (tests stop
// the process there). listedSize, when not negative, is the size files.lst
// gives: a compressed source that expands to another size is not installed.
int InstallExpandedFile(std::string_view source, std::string_view root, std::string_view relativeName,
                        const std::optional<FileManifest>& manifest,
                        const std::function<void()>& beforeReplace = {},
                        const std::function<bool()>& keepGoing = {}, int64_t listedSize = -1);

// A file expanded and checked but not yet in place: its temporary file is
// written (its flush to the disk started) and still open.
struct PreparedInstall {
  std::string tempPath;
  std::string destination;
  plat::File temp;
};

// The first half of InstallExpandedFile: expands and checks source into the
// temporary file beside the destination, leaving the old file untouched. 0
// with prepared filled in, or the error (and no temporary file left).
int PrepareExpandedFile(std::string_view source, std::string_view root, std::string_view relativeName,
                        const std::optional<FileManifest>& manifest, PreparedInstall& prepared,
                        const std::function<bool()>& keepGoing = {}, int64_t listedSize = -1);

// The second half, for a whole batch at once, so the disk is waited on once
// rather than once a file: every temporary file flushed, then each swapped
// in (beforeReplace first, when given), then the folders that changed
// flushed. A file whose flush fails is not swapped in. One result a file, in
// order: 0 or kInstallCannotWrite.
std::vector<int> CommitPreparedInstalls(std::vector<PreparedInstall>& batch,
                                        const std::function<void()>& beforeReplace = {});

// The temporary name InstallExpandedFile writes beside the destination.
std::string InstallTempName(std::string_view relativeName);

}  // namespace shell
