#pragma once
// The game library's current folder: the folder of the library itself, set by
// the game thread at start. The library resolves its relative file names
// (vasket.ini, its data files) against it instead of changing the process's
// current folder, which belongs to the host program.

#include <cstddef>

constexpr size_t kMaxFolderPath = 1024;

// Sets the folder (a "/" or "\" path without the file name); cut to 1023 bytes.
void xSetCurrentFolder(const char* folder);
// The folder set, or the process's current folder when none was set.
const char* xGetCurrentFolder();
// Copies the folder part of `path` (everything before its last "\" or "/";
// module paths come with "/") into `buffer`; "" when there is no separator.
void xFolderOfPath(const char* path, char* buffer, size_t size);
// Copies folder + "/" + name into `buffer` (cut to size - 1).
void xPathInCurrentFolder(const char* name, char* buffer, size_t size);
