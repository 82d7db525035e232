/*
 * Turns 16-bit handles into open platform files. An open makes an xFileRecord, stores its address
 * in fileTable and returns the table's number for it; recordOf finds the record again for reads,
 * writes, seeks and closing. xFileStartup must come before an open because it creates the table,
 * and the last xFileCleanup closes what is still open. A bare name is tried along searchPath, or
 * beside the module while that is empty. Failures are raised with xThrow, and xGuard catches them
 * where something must be released or another folder tried.
 */
#include "duvo/io/xFile.h"

#include <fcntl.h>

#include <cctype>
#include <cstring>
#include <string>

#include "duvo/core/xAllocator.h"
#include "duvo/core/xCurrentFolder.h"
#include "duvo/core/xDEQList.h"
#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"
#include "duvo/io/xFileRecord.h"
#include "plat/fileio.h"
#include "plat/module.h"
#include "plat/path.h"

namespace {

int16_t useCount = 0;
int16_t lastError = 0;
xDEQList* fileTable = nullptr;
// An empty search path is either a null pointer or an allocated array with searchCount 0, so
// lookups go by searchCount.
xFileSpec* searchPath = nullptr;
int16_t searchCount = 0;
plat::HINSTANCE moduleInstance = nullptr;

// The signed cast makes handles from 0x8000 up negative, so they are refused along with 0: 0xFFFF
// becomes -1. The table is tested first because IsInUse is called through it.
xFileRecord* recordOf(unsigned short handle) {
  int16_t h = static_cast<int16_t>(handle);
  if (!fileTable || h <= 0 || !fileTable->IsInUse(h)) xThrow(ERR_NO_MEMORY);
  auto* record = reinterpret_cast<xFileRecord*>(fileTable->GetDataItem(h));
  if (!record) xThrow(ERR_NO_MEMORY);
  return record;
}

// A tableHandle of 0 means the record never got into the table, so there is nothing to release.
// Deleting the record also closes its file, which xFileCleanup relies on.
void deleteRecord(xFileRecord* record) {
  if (fileTable && record->tableHandle) fileTable->ReleaseRef(record->tableHandle, 1);
  delete record;
}

// A drive letter followed by a separator names a fixed disk here.
int16_t bufferHintFor(const char* path) {
  // The tests stop at the first mismatch, so a short path is not read past its terminator. "C:\a"
  // gives 512, "C:a" gives 1024.
  bool fixed = std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
               (path[2] == '\\' || path[2] == '/');
  return fixed ? 512 : 1024;
}

plat::FileError openExisting(plat::File& file, const xString& path, short mode) {
  // Bit 4 without bit 2 asks for write only; the platform file is opened for
  // reading too, which changes nothing the layer offers.
  return file.open(path, (mode & 4) ? plat::FileMode::readWrite : plat::FileMode::read);
}

// An existing file is tried first, and when that leaves nothing open, bit 4 decides whether one is
// created. On a missing file mode 2 therefore raises 12003 and mode 4 creates it; mode 5 skips the
// first step and empties what is there; mode 1 raises 12003 even if the file exists.
unsigned short openSpec(const xFileSpec& spec, short mode) {
  auto* record = new xFileRecord;
  if (!record) xThrow(ERR_NO_MEMORY);
  int16_t code = xGuard([&] {
    // Reserved before the file is touched, so failing to get a handle cannot leave a newly created
    // or emptied file behind.
    record->tableHandle = fileTable->ReserveRef(reinterpret_cast<uintptr_t>(record), 0, 1);
    if (!record->tableHandle) xThrow(ERR_NO_MEMORY);
    record->mode = mode;
    record->bufferHint = bufferHintFor(spec.path);
    // Relative names (".\" of the search path included) are the library's
    // own: they resolve against its current folder, never the process's.
    const xString path = xResolvePath(spec.path);
    if (!(mode & 1)) (void)openExisting(record->file, path, mode);
    if (!record->file.isOpen()) {
      if (mode & 4) {
        // Mode 5 creates anew (emptied); mode 4 only gets here for a missing file.
        plat::FileMode create = (mode & 1) ? plat::FileMode::createAlways : plat::FileMode::openOrCreate;
        plat::FileError error = record->file.open(path, create);
        xSetErrorSubject(spec.path);
        if (error) xThrow(ERR_FILE_CREATE);
      } else {
        xSetErrorSubject(spec.path);
        xThrow(ERR_FILE_OPEN);
      }
    }
  });
  // The record and its handle must be released before the error travels on. Setting the subject
  // here also covers failures that set none themselves, such as a refused handle.
  if (code) {
    deleteRecord(record);
    xSetErrorSubject(spec.path);
    xThrow(code);
  }
  return static_cast<unsigned short>(record->tableHandle);
}

void requireTable() {
  if (!fileTable) xThrow(ERR_NO_MEMORY);
}

// The folders a relative name is looked for in.
int candidateFolders(xFileSpec* out) {
  // out needs room for kSearchPathFolders specs, a limit xFileAddToSearchPath enforces. The
  // fallback is the module's full path; callers replace its file name through xFileChangeFileSpec,
  // so it serves as a folder.
  if (searchCount == 0) {
    out[0] = xFileGetApplicationFileSpec();
    return 1;
  }
  for (int i = 0; i < searchCount; ++i) out[i] = searchPath[i];
  return searchCount;
}

}  // namespace

void xFileStartup(short count) {
  // A nested start-up ignores count and keeps the existing table. If building the table raises,
  // useCount stays 0, so a later start-up tries again from the beginning.
  if (useCount == 0) {
    int16_t code = xGuard([&] {
      fileTable = new xDEQList;
      if (!fileTable) xThrow(ERR_NO_MEMORY);
      fileTable->IDEQList(count > 0 ? count : 1);
    });
    if (code) {
      delete fileTable;
      fileTable = nullptr;
      xSetErrorSubject(nullptr);
      xThrow(code);
    }
  }
  ++useCount;
  lastError = 0;
}

void xFileCleanup() {
  if (useCount == 0) return;
  if (--useCount > 0) return;
  if (fileTable) {
    for (int16_t h = fileTable->GetInUseHead(); h;) {
      // Fetched first, because deleteRecord releases h and its link cannot be relied on
      // afterwards.
      int16_t next = fileTable->GetNext(h);
      auto* record = reinterpret_cast<xFileRecord*>(fileTable->GetDataItem(h));
      if (record) deleteRecord(record);
      h = next;
    }
    delete fileTable;
    fileTable = nullptr;
  }
}

short xFileGetLastError() { return lastError; }
short xFileSetError(short error) { return lastError = error; }
void xFileSetModuleInstance(plat::HINSTANCE instance) { moduleInstance = instance; }

unsigned short xFileOpen(const xFileSpec& spec, short mode, long, long) {
  requireTable();
  return openSpec(spec, mode);
}

unsigned short xFileOpen(const char* name, short mode, long, long) {
  requireTable();
  xFileSpec folders[kSearchPathFolders];
  int count = candidateFolders(folders);
  unsigned short handle = 0;
  int16_t kept = 0;
  for (int i = 0; i < count && !handle; ++i) {
    xFileSpec candidate = folders[i];
    xFileChangeFileSpec(candidate, name);
    int16_t code = xGuard([&] { handle = openSpec(candidate, mode); });
    if (!code) break;
    handle = 0;
    // A failed read (mode 2) just moves on to the next folder. For other modes the file is probed
    // for reading: if that fails too, the first error is raised at once; if the file is readable
    // but could not be opened as asked, the next folder gets its turn. When no folder works, the
    // last one's error is raised after the loop.
    if (mode != 2) {
      int16_t missing = xGuard([&] {
        unsigned short volatile probe = openSpec(candidate, 2);
        xFileClose(probe);
      });
      if (missing) {
        xSetErrorSubject(candidate.path);
        xThrow(code);
      }
    }
    xSetErrorSubject(candidate.path);
    kept = code;
  }
  if (!handle && kept) xThrow(kept);
  return handle;
}

// Zeroing the caller's variable makes a second close through it raise in recordOf, instead of
// closing another file that has since received the same number.
void xFileClose(unsigned short volatile& handle) {
  xFileRecord* record = recordOf(handle);
  (void)record->file.close();
  deleteRecord(record);
  handle = 0;
}

uint32_t xFileRead(unsigned short handle, void* buffer, uint32_t count) {
  xFileRecord* record = recordOf(handle);
  if (count == 0) return 0;
  uint32_t total = 0;
  auto* out = static_cast<char*>(buffer);
  while (total < count) {
    // A count of 250000 is asked for as 100000, 100000 and 50000; if the second piece brings just
    // 20000, the loop stops and 120000 is returned.
    uint32_t piece = count - total < kFileReadPiece ? count - total : kFileReadPiece;
    plat::IoResult r = record->file.read(out + total, piece);
    if (r.error) {
      xSetErrorSubject(nullptr);
      xThrow(ERR_FILE_READ_SEEK);
    }
    total += static_cast<uint32_t>(r.bytes);
    if (r.bytes < piece) break;
  }
  return total == 0 ? 0xFFFFFFFFu : total;
}

// Reads a block of size - 1 bytes, finds the first terminator in it and moves the file back over
// the rest. With size 5 and the data a, LF, b, c, d, four bytes are read, the line is "a",
// consumed is 2 and the position goes back 2, to b.
uint32_t xFileReadLine(unsigned short handle, char* buffer, short size) {
  xFileRecord* record = recordOf(handle);
  if (size <= 0) return 0;
  uint32_t n = xFileRead(handle, buffer, static_cast<uint32_t>(size - 1));
  // The buffer has not been terminated on this path, so callers must test the result before using
  // the text.
  if (n == 0xFFFFFFFFu) return n;
  if (size == 1) n = 0;
  buffer[n] = '\0';
  uint32_t i = 0;
  while (i < n && buffer[i] != '\r' && buffer[i] != '\n' && buffer[i] != '\0') ++i;
  uint32_t consumed = i;
  // Reads one byte past what was taken; keeps it only when `accept` says so.
  auto takeNext = [&](auto accept) -> char {
    char next = 0;
    plat::IoResult r = record->file.read(&next, 1);
    if (r.bytes != 1) return 0;
    if (accept(next)) return next;
    record->file.seek(-1, SEEK_CUR);
    return 0;
  };
  auto completePair = [&](char first) {
    char pair = first == '\r' ? '\n' : '\r';
    if (consumed < n) {
      if (buffer[consumed] == pair) ++consumed;
    } else if (takeNext([&](char c) { return c == pair; })) {
      // A terminator that is the last byte read: its pair is the next byte
      // of the file, read here, so that the pair's second half never comes
      // back as an empty line of its own.
      ++consumed;
    }
  };
  // A line that fills the buffer exactly has not shown its terminator: it is
  // returned cut, and the next call starts at that terminator (an empty
  // line), so a caller can tell a cut line from a whole one.
  if (i < n) {
    // A NUL in the data ends the line like a terminator and is consumed, so
    // the next call moves on instead of returning the same empty line forever.
    char first = buffer[i];
    buffer[i] = '\0';
    consumed = i + 1;
    if (first == '\r' || first == '\n') completePair(first);
  }
  // When the pair was completed from the file, consumed is n + 1 and the position is already
  // right, so no seek is made.
  if (consumed < n && record->file.seek(-static_cast<int64_t>(n - consumed), SEEK_CUR) < 0) {
    xSetErrorSubject(nullptr);
    xThrow(ERR_FILE_READ_SEEK);
  }
  return consumed;
}

uint32_t xFileWritePiece(int64_t position, uint32_t left) {
  // At position 40000 the remainder is 7232, so 25536 bytes reach the boundary; a write of 70000
  // there goes out as 25536, 32768 and 11696. On a boundary the remainder 0 gives a full 32768, so
  // with left above 0 the result is at least 1 and the loop in xFileWrite advances.
  const uint32_t toBoundary = kFileWritePiece - static_cast<uint32_t>(position % kFileWritePiece);
  return left < toBoundary ? left : toBoundary;
}

void xFileWrite(unsigned short handle, const void* data, uint32_t count) {
  xFileRecord* record = recordOf(handle);
  const auto* in = static_cast<const char*>(data);
  // Only a write that needs more than one piece asks where it starts; one
  // whose place is unknown is cut from its start.
  int64_t position = count > kFileWritePiece ? record->file.seek(0, SEEK_CUR) : 0;
  if (position < 0) position = 0;
  uint32_t done = 0;
  while (done < count) {
    uint32_t piece = xFileWritePiece(position + done, count - done);
    plat::IoResult r = record->file.write(in + done, piece);
    if (r.error || r.bytes != piece) {
      xSetErrorSubject(nullptr);
      xThrow(ERR_FILE_WRITE_DELETE);
    }
    done += piece;
  }
}

void xFileWriteLine(unsigned short handle, const char* text) {
  xFileWrite(handle, text, static_cast<uint32_t>(strlen(text)));
  xFileWrite(handle, "\r\n", 2);
}

int32_t xFileSeek(unsigned short handle, int32_t offset, short origin) {
  xFileRecord* record = recordOf(handle);
  int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
  int64_t position = record->file.seek(offset, whence);
  if (position < 0 || position > INT32_MAX) {
    xSetErrorSubject(nullptr);
    xThrow(ERR_FILE_READ_SEEK);
  }
  return static_cast<int32_t>(position);
}

int32_t xFileGetEOF(unsigned short handle) {
  int32_t here = xFileSeek(handle, 0, 1);
  int32_t end = xFileSeek(handle, 0, 2);
  xFileSeek(handle, here, 0);
  return end;
}

void xFileSetEOF(unsigned short handle, int32_t length) {
  xFileRecord* record = recordOf(handle);
  if (length == -1) length = xFileSeek(handle, 0, 1);
  if (length < 0 || record->file.setSize(length)) {
    xSetErrorSubject(nullptr);
    xThrow(ERR_FILE_WRITE_DELETE);
  }
}

int32_t xFileGetSize(unsigned short handle) {
  return static_cast<int32_t>(recordOf(handle)->file.size());
}

short xFileGetAttr(unsigned short handle) { return recordOf(handle)->mode; }

short xFileExists(const xFileSpec& spec) { return plat::fileExists(xResolvePath(spec.path)) ? 1 : 0; }

void xFileDelete(const xFileSpec& spec) {
  if (plat::deleteFile(xResolvePath(spec.path))) {
    xSetErrorSubject(spec.path);
    xThrow(ERR_FILE_WRITE_DELETE);
  }
}

short xFileRename(const xFileSpec& from, const xFileSpec& to) {
  // A failed move used to look like success; it is told through the result
  // and the last error, never raised, so callers that ignore it still work.
  if (plat::renameNoReplace(xResolvePath(from.path), xResolvePath(to.path))) {
    lastError = ERR_FILE_WRITE_DELETE;
    return 0;
  }
  return 1;
}

void xFileRenameInFolder(const xFileSpec& from, char* name) {
  if (!name) xThrow(ERR_NO_MEMORY);
  // The copy lets name be both input and output. A failed rename raises before CopyTo, so name
  // then still holds the caller's text.
  xFileSpec target(name);
  if (!strchr(target.path, '\\') && !strchr(target.path, '/')) {
    target = from;
    xFileChangeFileSpec(target, name);
  }
  if (plat::renameNoReplace(xResolvePath(from.path), xResolvePath(target.path))) xThrow(ERR_NO_MEMORY);
  target.CopyTo(name, kFileSpecSize);
}

xFileSpec xFileGetApplicationFileSpec() {
  // The platform's own string, copied into the spec at once.
  auto path = moduleInstance ? plat::moduleFileName(moduleInstance)
                             : plat::fileNameOfAddress(reinterpret_cast<const void*>(&xFileStartup));
  // xFileSpec would cut a longer path to 259 characters and so name a different file; raising
  // prevents that.
  if (path.empty() || path.size() >= kFileSpecSize) xThrow(ERR_FILE_MODULE_PATH);
  return xFileSpec(path.c_str());
}

// Keeps the text up to the last separator and writes name behind it: "C:\Game\a.exe" with
// "data:b.txt" keeps 8 characters and becomes "C:\Game\data\b.txt". A spec without a separator is
// replaced whole, a null or empty name leaves just the folder, and the result is cut at 259
// characters.
void xFileChangeFileSpec(xFileSpec& spec, const char* name) {
  spec.path[kFileSpecSize - 1] = '\0';
  size_t length = strlen(spec.path);
  size_t keep = 0;
  bool slash = false;
  for (size_t i = length; i > 0; --i) {
    char c = spec.path[i - 1];
    if (c == '\\' || c == '/') {
      keep = i;
      slash = c == '/';
      break;
    }
  }
  size_t at = keep;
  for (const char* p = name ? name : ""; *p && at < kFileSpecSize - 1; ++p) {
    char c = *p == ':' ? '\\' : *p;
    if (slash && c == '\\') c = '/';
    spec.path[at++] = c;
  }
  spec.path[at] = '\0';
}

short xFileIsAbsolutePath(const char* path) {
  if (!path || !path[0]) return 0;
  return (path[0] == '\\' || path[0] == '/' || path[1] == ':') ? 1 : 0;
}

short xFileIsAbsolutePath(const xFileSpec& spec) { return xFileIsAbsolutePath(spec.path); }

namespace {
// Tests the folder without changing the process's current folder, then makes
// it (one level: a missing parent makes the creation fail silently).
void makeFolderUnlessPresent(const char* folder) {
  if (!folder[0]) return;
  xString path = xResolvePath(folder);
  if (plat::folderExists(path)) return;
  (void)plat::createFolder(path);
}
}  // namespace

void xFileMakeDirectory(const char* name) {
  xFileSpec spec = xFileGetApplicationFileSpec();
  xFileChangeFileSpec(spec, name);
  makeFolderUnlessPresent(spec.path);
}

void xFileMakeDirectoryAbsolute(const char* path) {
  xString folder(plat::directoryPart(path ? path : ""));
  makeFolderUnlessPresent(folder.c_str());
}

void xFileAddToSearchPath(const xFileSpec& folder) {
  if (!searchPath) {
    searchPath = new xFileSpec[kSearchPathFolders];
    if (!searchPath) xThrow(ERR_NO_MEMORY);
    searchCount = 0;
  }
  if (searchCount >= kSearchPathFolders) xThrow(ERR_FILE_SEARCH_PATH_FULL);
  searchPath[searchCount++] = folder;
}

void xFileRemoveFromSearchPath(xFileSpec& folder) {
  for (int i = 0; i < searchCount; ++i) {
    if (searchPath[i] == folder) {
      // Shifting keeps the search order. Once the last folder is gone, searchCount is 0 and
      // lookups use the module's folder again, though the array stays allocated.
      for (int j = i; j + 1 < searchCount; ++j) searchPath[j] = searchPath[j + 1];
      --searchCount;
      return;
    }
  }
}

void xFileResetSearchPath() {
  delete[] searchPath;
  searchPath = nullptr;
  searchCount = 0;
}

short xFileSearchPathCount() { return searchCount; }

// Opens each candidate for reading instead of asking whether it exists, so an unreadable file does
// not count as found. The guards turn raised errors into a miss.
short xFileFindOnPath(const char* name, xFileSpec* found) {
  xFileSpec folders[kSearchPathFolders];
  int count = 0;
  if (xGuard([&] { count = candidateFolders(folders); })) return 0;
  if (!fileTable) return 0;
  for (int i = 0; i < count; ++i) {
    xFileSpec candidate = folders[i];
    xFileChangeFileSpec(candidate, name);
    int16_t code = xGuard([&] {
      unsigned short volatile handle = openSpec(candidate, 2);
      xFileClose(handle);
    });
    if (!code) {
      if (found) *found = candidate;
      return 1;
    }
  }
  return 0;
}

namespace {
// The empty name strips the file-name part. A root spec without a separator ends up empty and
// stands for the library's current folder.
xString rootFolderOf(const xFileSpec& rootSpec) {
  xFileSpec folder = rootSpec;
  xFileChangeFileSpec(folder, "");
  return folder.path[0] ? xResolvePath(folder.path) : xString(xGetCurrentFolder());
}
}  // namespace

short xFileConfineSpec(const xFileSpec& rootSpec, const char* relative, xFileSpec& out) {
  if (!relative) return 0;
  auto path = plat::confinePath(rootFolderOf(rootSpec), relative);
  // A path too long for a spec is refused, since Set would cut it to another path; out is
  // unchanged on refusal.
  if (!path || path->size() >= kFileSpecSize) return 0;
  out.Set(path->c_str());
  return 1;
}

unsigned short xFileOpenConfined(const xFileSpec& rootSpec, const char* relative, short mode) {
  requireTable();
  const char* subject = relative ? relative : "";
  int flags = (mode & 4) ? O_RDWR : O_RDONLY;
  if (mode & 4) flags |= O_CREAT;
  if ((mode & 5) == 5) flags |= O_TRUNC;
  // Bit 1 without bit 4 rules out both opening and creating, so this ends in 12003, as it does in
  // openSpec.
  if ((mode & 5) == 1) {
    xSetErrorSubject(subject);
    xThrow(ERR_FILE_OPEN);
  }
  int fd = relative ? plat::openConfined(rootFolderOf(rootSpec), relative, flags) : -1;
  if (fd < 0) {
    xSetErrorSubject(subject);
    xThrow((mode & 4) ? ERR_FILE_CREATE : ERR_FILE_OPEN);
  }
  auto* record = new xFileRecord;
  if (!record) {
    plat::File closer(fd);
    xThrow(ERR_NO_MEMORY);
  }
  record->file = plat::File(fd);
  record->mode = mode;
  // Stays 0 until the reservation succeeds, so on failure deleteRecord leaves the table alone and
  // ends just the record and its file.
  record->tableHandle = 0;
  int16_t code = xGuard([&] {
    record->tableHandle = fileTable->ReserveRef(reinterpret_cast<uintptr_t>(record), 0, 1);
    if (!record->tableHandle) xThrow(ERR_NO_MEMORY);
  });
  if (code) {
    deleteRecord(record);
    xThrow(code);
  }
  return static_cast<unsigned short>(record->tableHandle);
}
