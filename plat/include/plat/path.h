#pragma once
// Paths: the system's path form ("C:\Zantor\Srf\Main.SRF", "..\x",
// "Fonts\Zant____.ttf") translated to real Linux paths, and the small helpers
// around them.
//
// Conventions, decided once for all of plat:
// - plat hands out POSIX paths with "/" separators (current folder, program
//   folder, module paths, the temporary folder). Every call that takes a path
//   accepts "\" and "/" alike, so code may cut at either; lastSeparator() finds
//   the later of the two.
// - A drive letter ("C:", "c:\", "D:/") is dropped and the rest is taken below
//   driveRoot(): $ZEV_DRIVE_ROOT when set, else zevHome() + "/drive". Every
//   letter maps to the same folder. A path that starts with a separator and has
//   no drive letter is an absolute POSIX path (that is what plat hands out).
// - Each component that exists is looked up without regard to ASCII case: an
//   exact match wins, else the first of the case-insensitive matches in byte
//   order of their names. The first component that does not exist, and all
//   after it, keep the case given (new files take the caller's case).
// - "." components are dropped, ".." is kept and left to the file system,
//   repeated separators collapse, a trailing separator is kept.
// - Path bytes pass through unchanged (no code page conversion), so a path
//   plat handed out always comes back to the same file. A backslash is always
//   a separator: a Linux name that holds one cannot be reached this way.
//
// All functions are thread-safe. None of them changes the process's current
// folder.

#include <optional>
#include <string>
#include <string_view>

namespace plat {

// Translates a path in the system's form to a Linux path that open/stat can
// use, resolving existing components without regard to case (see above).
// An empty path gives an empty result.
std::string toNativePath(std::string_view systemPath);

// Index of the last "\" or "/" in path, or std::string_view::npos.
size_t lastSeparator(std::string_view path);

// The text before the last separator (empty when there is none).
std::string_view directoryPart(std::string_view path);
// The text after the last separator (the whole path when there is none).
std::string_view fileNamePart(std::string_view path);
// folder + "/" + name, without doubling a separator; an empty folder gives name.
std::string joinPath(std::string_view folder, std::string_view name);

// The process's current folder as an absolute path without trailing "/".
std::string currentFolder();
// Makes path (system form, see above) the current folder of the whole
// process; 0 or an errno value. The program and the game each do this once
// at start; tests never call it in their own process.
int setCurrentFolder(std::string_view path);
// The running program's full path (from /proc/self/exe) and its folder
// (without trailing "/").
std::string programPath();
std::string programFolder();

// The per-user settings folder: $ZEV_HOME, else $XDG_CONFIG_HOME/zev, else
// $HOME/.config/zev. Read from the environment on every call, so tests may
// point it at a folder of their own. Not created here.
std::string zevHome();
// Where drive-rooted paths go (see above); created (mode 0700) on first use.
std::string driveRoot();

// Resolves `relative`, a path that came from outside (a download list, an
// archive), below `root`. Refused (nullopt): empty paths, absolute paths
// (leading separator or a drive letter), any ".." component, NUL bytes, and
// any existing component below root that is a symbolic link, so nothing can
// escape root. Components are matched without regard to case like
// toNativePath(). The check holds when it is made; openConfined() is the
// race-free way to open the file.
std::optional<std::string> confinePath(std::string_view root, std::string_view relative);

// Opens `relative` below `root` with the same rules, walking the folders with
// openat(O_NOFOLLOW) so that a symbolic link swapped in meanwhile is refused
// too. With createFolders, missing folders along the way are made (0755).
// `flags` and `mode` are those of open(2); O_NOFOLLOW is always added.
// Returns the descriptor (the caller closes it) or -errno (-EPERM when the
// path is refused).
int openConfined(std::string_view root, std::string_view relative, int flags, unsigned mode = 0644,
                 bool createFolders = false);

}  // namespace plat
