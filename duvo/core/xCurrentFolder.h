#pragma once
// The game library's current folder: the folder of the library itself, set by
// the game thread at start. Every relative name of the library (its data
// files and search path, the client INI, vasket.ini, the files a resource
// swap moves) resolves against it instead of the process's current folder,
// which belongs to the host program and is never changed.

#include <cstddef>
#include <string>

#include "duvo/core/xAllocator.h"

constexpr size_t kMaxFolderPath = 1024;

// Sets the folder (a "/" or "\" path without the file name); cut to 1023 bytes.
void xSetCurrentFolder(const char* folder);
// The folder set, or the process's current folder when none was set.
const char* xGetCurrentFolder();
// Copies the folder part of `path` (everything before its last "\" or "/";
// module paths come with "/") into `buffer`; "" when there is no separator.
void xFolderOfPath(const char* path, char* buffer, size_t size);
// True for a path that names its own root: a leading "\" or "/", or a drive
// letter ("C:").
bool xIsRootedPath(const char* path);
// `path` as the library reaches it: a rooted path as it stands, a relative one
// below the current folder (".\" and "." components are dropped later by
// the platform's path translation). An empty or null path stays empty.
xString xResolvePath(const char* path);
