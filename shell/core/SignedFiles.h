#pragma once
// Which fetched files must be the ones the signed manifest lists before they
// may be installed: everything the shell runs, loads, reads its own settings
// from or trusts. Over plain HTTP any other answer would let the update
// server replace the program, its updater, a library, ZEVShell.ini (and so
// the configuration URL) or anything that carries a run bit.
#include <string_view>

namespace shell {

// The manifest itself (manifest.sig): it comes only through the signed
// configuration fetch, never as a file of files.lst.
bool IsManifestName(std::string_view relativeName);

// True for the program and its compressed name, the self-updater,
// ZEVShell.ini, every library (".dll", ".so", ".so.N") and any file whose
// installed copy at localPath has a run bit.
bool MustBeSigned(std::string_view relativeName, std::string_view localPath);

}  // namespace shell
