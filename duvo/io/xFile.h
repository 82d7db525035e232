#pragma once
// The file layer: 16-bit handles into a table of open files, paths as
// xFileSpec records, a search path of at most four folders. Failures are
// raised to the innermost error frame (12003 to 12006, 12008, 12011; a handle
// that is not open raises 1). Game thread only; no lock.
//
// Open mode bits: 1 do not open an existing file (with 4: create anew),
// 2 read access, 4 write access and create when missing. The game uses
// 2 (read), 4 (write, create when missing, no truncation), 5 (create anew).

#include <cstdint>

#include "duvo/io/xFileSpec.h"
#include "plat/types.h"

constexpr int16_t ERR_FILE_OPEN = 12003;
constexpr int16_t ERR_FILE_READ_SEEK = 12004;
constexpr int16_t ERR_FILE_WRITE_DELETE = 12005;
constexpr int16_t ERR_FILE_CREATE = 12006;
constexpr int16_t ERR_FILE_SEARCH_PATH_FULL = 12008;
constexpr int16_t ERR_FILE_MODULE_PATH = 12011;

// Largest piece of one platform read and write.
constexpr uint32_t kFileReadPiece = 100000;
constexpr uint32_t kFileWritePiece = 32768;
constexpr int kSearchPathFolders = 4;

// Counted start-up; the first creates the table with grow step `count`.
void xFileStartup(short count);
// Counted clean-up; the last closes every open file and frees the table.
void xFileCleanup();
short xFileGetLastError();
short xFileSetError(short error);

// The module whose file xFileGetApplicationFileSpec names (null: the module
// holding this library).
void xFileSetModuleInstance(plat::HINSTANCE instance);

// Opens by spec; returns the handle. creator and type are not used.
unsigned short xFileOpen(const xFileSpec& spec, short mode, long creator = 0, long type = 0);
// Opens a relative name along the search path (or the module folder when empty).
unsigned short xFileOpen(const char* name, short mode, long creator = 0, long type = 0);
// Closes and sets the caller's variable to 0.
void xFileClose(unsigned short volatile& handle);

// Bytes read (pieces of 100000, stopping after a short one); 0 for count 0;
// 0xFFFFFFFF when nothing could be read.
uint32_t xFileRead(unsigned short handle, void* buffer, uint32_t count);
// One line into buffer (terminated, at most size - 1 bytes); returns the bytes
// consumed, terminator included; 0 for size 0; 0xFFFFFFFF at end of file.
// CR, LF, CR LF and LF CR end a line; a longer line is cut and continued.
// A line of exactly size - 1 bytes is returned without its terminator, which
// the next call returns as an empty line. A pair whose first byte is the last
// one read is completed from the file (one byte past the buffer).
uint32_t xFileReadLine(unsigned short handle, char* buffer, short size);
// Writes all of data in pieces of at most 32768 that end on the file's 32 KB
// boundaries where they can (a page written by two calls costs the system more
// than a call); a short piece raises 12005.
void xFileWrite(unsigned short handle, const void* data, uint32_t count);
// The next piece of a write with `left` bytes to go at `position` (0 or
// more): up to the next 32 KB boundary, at most `left`.
uint32_t xFileWritePiece(int64_t position, uint32_t left);
// Writes text and CR LF.
void xFileWriteLine(unsigned short handle, const char* text);
// origin 0 start, 1 current, 2 end; returns the new position.
int32_t xFileSeek(unsigned short handle, int32_t offset, short origin);
// File length (the position is kept).
int32_t xFileGetEOF(unsigned short handle);
// Sets the length; -1 means the current position.
void xFileSetEOF(unsigned short handle, int32_t length);
int32_t xFileGetSize(unsigned short handle);
// The open mode word.
short xFileGetAttr(unsigned short handle);

short xFileExists(const xFileSpec& spec);
// Deletes; failure raises 12005 with the path as subject.
void xFileDelete(const xFileSpec& spec);
// Moves `from` to `to`, never replacing a file. Raises nothing: returns 1 on
// success, else 0 with the last error set to 12005, so callers that ignore
// the result keep working and those that care can tell.
short xFileRename(const xFileSpec& from, const xFileSpec& to);
// Renames `from` within its own folder when `name` holds no separator, else
// moves it to the path `name`; `name` (at least 260 bytes) then holds the new
// path. Raises 1 on failure; never replaces a file.
void xFileRenameInFolder(const xFileSpec& from, char* name);
// Full path of the library's module file; raises 12011 when unknown.
xFileSpec xFileGetApplicationFileSpec();
// Replaces the file-name part of spec by name (":" becomes a separator).
void xFileChangeFileSpec(xFileSpec& spec, const char* name);
short xFileIsAbsolutePath(const char* path);
short xFileIsAbsolutePath(const xFileSpec& spec);
// Creates the folder `name` beside the module unless it exists (one level).
void xFileMakeDirectory(const char* name);
// Creates the folder part of an absolute file path unless it exists (one level).
void xFileMakeDirectoryAbsolute(const char* path);

// Appends a folder spec (its last component a file name or empty); a fifth raises 12008.
void xFileAddToSearchPath(const xFileSpec& folder);
// Removes the first folder equal to the given one; the later ones move up.
void xFileRemoveFromSearchPath(xFileSpec& folder);
void xFileResetSearchPath();
short xFileSearchPathCount();
// 1 and the full spec of the first folder where name opens for reading, else 0.
short xFileFindOnPath(const char* name, xFileSpec* found);

// Paths from outside (an update script, a download list) are confined to a
// root folder: no "..", no absolute path, no escape through a link.
// Fills `out` with the confined path below the folder of rootSpec (its
// file-name part is replaced) and returns 1; 0 when refused. Raises nothing.
short xFileConfineSpec(const xFileSpec& rootSpec, const char* relative, xFileSpec& out);
// Opens `relative` below the folder of rootSpec race-free with `mode` as in
// xFileOpen; refused paths raise 12003 (or 12006 when creating) with the
// relative path as subject.
unsigned short xFileOpenConfined(const xFileSpec& rootSpec, const char* relative, short mode);
