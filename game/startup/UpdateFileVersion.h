#pragma once
// Versions of the files an update script tests and wants: the version record
// of a program file (".exe") or the version stamp of a resource file (".srf").

#include "duvo/media/VersionNumber.h"

// Reads the version of the file at `readPath`, whose kind is the extension of
// `kindPath` (the two differ for a ".upd" copy, read as the file it will
// replace). True when it could be read. Any other kind sets kindPath as the
// error subject and raises 31.
bool GetUpdateFileVersion(const char* kindPath, const char* readPath, VersionNumber& version);
// 1 when the kind of `path` has a version (".exe" or ".srf", any case).
bool HasVersionKind(const char* path);
