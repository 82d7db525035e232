#pragma once
// Files, folders and temporary files of the shell, through plat.

#include <string>
#include <string_view>

namespace shell {

// A file or folder exists at path.
bool ShellFileExists(std::string_view path);

// Makes every missing folder of DirectoryOf(path). False when the path names
// no folder, or when the folder does not exist afterwards.
bool CreateFolderForFile(std::string_view path);

// The current folder with a trailing separator.
std::string GetCurrentFolder();

// The temporary folder with a trailing separator: plat's private temporary
// folder of the user; "c:\" when there is none or it is the current folder.
std::string GetTempFolder();

// "ZEV": the start of every temporary file name the shell makes.
std::string GetTempPrefix();

// Creates a new empty temporary file in folder (empty: GetTempFolder()) and
// returns its path: the prefix, a process-wide counter, random characters and
// the extension of name with its "." (none when name has none). The file is
// created exclusively (mode 0600), so no other user can have made or chosen
// it; the caller writes over it and deletes it. Empty on failure.
std::string MakeTempFileName(std::string_view folder, std::string_view name);

}  // namespace shell
