#pragma once
// Names that an update script gives for files of the game: client paths
// relative to the program's folder, with ":" (or "\") between folders, and the
// version folders that go into a request line.

#include "duvo/io/xFileSpec.h"

// The file `clientPath` names below the folder of `programSpec`, in `out`.
// Refused (false): an empty path, a leading separator, an empty or ".."
// component, a control character, or a result too long for a path record.
bool MakeClientFileSpec(const xFileSpec& programSpec, const char* clientPath, xFileSpec& out);
// `spec` with ".upd" appended; false when that does not fit.
bool MakeDownloadFileSpec(const xFileSpec& spec, xFileSpec& out);
// A version folder may stand in a request line: not empty, no blank and no
// control character.
bool IsVersionFolderUsable(const char* folder);
