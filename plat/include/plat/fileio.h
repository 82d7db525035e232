#pragma once
// Files and folders: attributes, delete, folders, rename that never replaces,
// and a small file object whose reads and writes report short counts.
//
// Every path goes through toNativePath() (plat/path.h), so "\" and mixed case
// work. Errors are errno values (0 is success: ENOENT, EEXIST, EACCES, ...), so
// callers can map them to their own codes. All functions are thread-safe; a
// File object belongs to one thread at a time.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// 0 on success, else an errno value.
using FileError = int;

struct FileInfo {
  bool isDirectory = false;
  uint64_t size = 0;          // bytes; 0 for folders
  uint64_t modifiedTime = 0;  // file time (100 ns units since 1601, UTC)
};

// True when a file or folder exists at path.
bool fileExists(std::string_view path);
// True when path names an existing folder.
bool folderExists(std::string_view path);
// Attributes of the file or folder at path (symbolic links followed).
[[nodiscard]] FileError fileInfo(std::string_view path, FileInfo& info);

// Deletes a file (not a folder).
[[nodiscard]] FileError deleteFile(std::string_view path);
// Creates one folder (mode 0755 before the umask); EEXIST when it exists.
[[nodiscard]] FileError createFolder(std::string_view path);
// Creates every missing folder along path; 0 when it exists already as a folder.
[[nodiscard]] FileError createFolders(std::string_view path);
// Removes an empty folder.
[[nodiscard]] FileError removeFolder(std::string_view path);

// Moves a file or folder to a new name. Fails with EEXIST when the target
// exists, never replacing it. Across file systems (EXDEV) a file is copied to
// the target (created exclusively), then the source is deleted; on any error
// the partial copy is removed and the source stays.
[[nodiscard]] FileError renameNoReplace(std::string_view from, std::string_view to);

// Moves a file to a new name in one step, replacing an existing target
// atomically (rename(2)): a reader sees the old file or the new one, never a
// half of either, and a program that has the old file open or mapped keeps
// it. Both names must lie on one file system (EXDEV otherwise, nothing moved);
// a folder as target is refused (EISDIR). Meant for a file written beside its
// target and flushed first.
[[nodiscard]] FileError replaceFileAtomically(std::string_view from, std::string_view to);

// Reads a whole regular file into out (EISDIR for a folder, EINVAL for other
// kinds such as a FIFO); refuses files larger than maxBytes (EFBIG).
[[nodiscard]] FileError readWholeFile(std::string_view path, std::string& out, size_t maxBytes = 64u << 20);
// Writes data to path atomically: a temporary file beside it, flushed, then
// renamed over the old one, whose permissions it keeps (a new file gets
// newFileMode). An existing file this process may not write is refused
// (EACCES), as an in-place write would be.
[[nodiscard]] FileError writeWholeFileAtomically(std::string_view path, std::string_view data,
                                                 unsigned newFileMode = 0644);

enum class FileMode {
  read,           // existing file, read only
  readWrite,      // existing file, read and write
  createAlways,   // create or truncate, read and write
  createNew,      // create, EEXIST when it exists
  openOrCreate,   // open, or create when missing; read and write
  append,         // open or create, every write at the end
};

// Result of one read or write: how many bytes moved, and the error that
// stopped it early (0 when all went, or a read reached the end of the file).
struct IoResult {
  size_t bytes = 0;
  FileError error = 0;
};

// An open file. Move-only; the descriptor is closed by the destructor.
class File {
 public:
  File() = default;
  // Takes ownership of an open descriptor.
  explicit File(int fd) : fd_(fd) {}
  File(File&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();

  // Opens path in the given mode; new files get mode 0644 before the umask.
  [[nodiscard]] FileError open(std::string_view path, FileMode mode);
  bool isOpen() const { return fd_ >= 0; }
  int descriptor() const { return fd_; }
  // Closes the file; reports a late write error.
  FileError close();

  // Reads up to size bytes, retrying after interruptions; fewer at the end.
  IoResult read(void* buffer, size_t size);
  // Writes all of data unless an error stops it; the count says how far it got.
  IoResult write(const void* data, size_t size);
  // Moves the position (SEEK_SET/SEEK_CUR/SEEK_END); -1 on error.
  int64_t seek(int64_t offset, int whence);
  // Size of the open file in bytes, or -1.
  int64_t size() const;
  // Cuts or extends the file to size bytes (the position stays).
  FileError setSize(int64_t size);
  // Flushes written data to the disk.
  FileError sync();

 private:
  int fd_ = -1;
};

}  // namespace plat
