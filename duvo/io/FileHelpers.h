#pragma once
// Small file helpers of the game client (used when a resource file is swapped
// for its downloaded replacement). Paths are copied up to 255 characters;
// "\", "/" and ":" all separate folders.

// 1 when the file exists.
int FileExists(const char* path);
// 1 when the file was deleted.
int FileRemove(const char* path);
// 1 when the file was moved (never over an existing one).
int FileRename(const char* oldPath, const char* newPath);
// 1 when both paths name the same folder (case ignored).
int SameFolder(const char* a, const char* b);
// The folder part of path followed by "TempFile.tmp", in a shared buffer that
// the next call overwrites.
const char* TempFilePathBeside(const char* path);
