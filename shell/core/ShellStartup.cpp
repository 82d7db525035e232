/*
 * Takes the start-up from the command line to a filled download queue. ReadConfigURL finds the
 * address, LoadShellConfig waits for shell.cfg and gives the updater its servers, and LoadFileList
 * sorts the entries of files.lst into present and to be fetched. The downloads are only queued
 * here, not started. A false result ends the step, and both loaders also return it without a
 * message when the shell is already quitting.
 */
#include "core/ShellStartup.h"

#include <cctype>

#include "core/ConfigLines.h"
#include "core/FileListEntry.h"
#include "core/ShellCore.h"
#include "core/ShellFolder.h"
#include "core/ShellIni.h"
#include "core/ShellLog.h"
#include "core/ShellMessageBox.h"
#include "core/ShellStrings.h"
#include "core/Updater.h"
#include "plat/fileio.h"
#include "plat/messages.h"
#include "plat/module.h"

namespace shell {
namespace {

// Returns false so that a caller can report and leave in one statement. With quit false, as for
// message 125, ending the program is left to the caller.
bool FailWith(unsigned id, bool quit) {
  const std::string text = LoadShellString(id);
  ShellMessageBox(plat::MB_OK, kMessageError, "%s", text.c_str());
  if (quit) RequestQuit();
  return false;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// "ZEVAuth.dll" is the library plat loads for that name (ZEVAuth.so).
bool NamesAuthLibrary(const std::string& name) {
  const std::string lower = Lower(name);
  return lower == "zevauth.dll" || lower == "zevauth.so";
}

}  // namespace

bool ReadConfigURL(const std::string& commandLine, std::string& url) {
  if (commandLine.empty()) {
    url = ShellIniReadString("ConfigServerURL", "", kShellIniFile, true);
    if (url.empty()) return FailWith(125, false);
    return true;
  }
  std::string text;
  plat::FileInfo info;
  // A directory or a file that cannot be read falls through, and the command line itself is then
  // taken as the address.
  if (plat::fileInfo(commandLine, info) == 0 && !info.isDirectory &&
      plat::readWholeFile(commandLine, text, 1u << 20) == 0) {
    // A file holding "abc\r\ndef" gives "abc". Without a line end the search gives npos, so the
    // minimum is kMaxConfigLine and substr stops at the end of the text.
    const size_t end = text.find_first_of("\r\n");
    url = text.substr(0, std::min<size_t>(end, kMaxConfigLine));
    return true;
  }
  url = commandLine;
  return true;
}

bool LoadShellConfig(ShellCore& core, Updater& updater) {
  if (!core.WaitForFile("shell.cfg", 120000)) {
    core.Application().ReportFileError("shell.cfg", LoadShellString(116));
    return false;
  }
  if (core.IsQuitting()) return false;
  core.ParseShellConfig();
  // Must follow ParseShellConfig, since it works on the configuration parsed there.
  ApplyUseFullScreen(ShellIniReadString("UseFullScreen", "", kShellIniFile, false), core.MutableConfig());
  if (core.Config().updateServers.empty()) return FailWith(126, true);
  for (const ServerAddress& server : core.Config().updateServers) updater.AddUpdateServer(server);
  updater.SetUpdateBase(core.Config().updateBase);
  return true;
}

bool LoadFileList(ShellCore& core, Updater& updater, bool& downloadsQueued) {
  downloadsQueued = false;
  if (!core.WaitForFile("files.lst", 25000)) {
    core.Application().ReportFileError("files.lst", LoadShellString(116));
    return false;
  }
  if (core.IsQuitting()) return false;
  std::string text;
  if (plat::readWholeFile(GetShellFolder() + "files.lst", text, 4u << 20) != 0) return FailWith(127, true);
  bool listsEula = false, listsAuth = false;
  const bool whole = ForEachConfigLine(text, [&](std::string_view line) {
    // A return inside this function leaves only the current line; the walk goes on with the next
    // one.
    if (line.find_first_not_of(" \t") == std::string_view::npos) return;
    const FileListEntry entry(line);
    if (entry.Refused()) {
      WriteShellLog("files.lst names a file outside the shell folder; it is not fetched.");
      return;
    }
    if (entry.Empty()) return;
    // Noted before the up-to-date test, so a file that is still to be downloaded counts as listed.
    // Refused and empty entries have returned above and do not count.
    listsEula = listsEula || Lower(entry.Name()) == "eula.abc";
    listsAuth = listsAuth || NamesAuthLibrary(entry.Name());
    if (entry.IsUpToDate()) {
      core.SignalFile(entry.Name());
    } else {
      downloadsQueued = true;
      updater.QueueFile(entry);
    }
  });
  if (!whole) WriteShellLog("files.lst: a line longer than 255 characters ends it.");
  // A file the list leaves out is not fetched, so the copy on disk must do. It is signalled here
  // because no list entry did so.
  if (!listsEula) {
    if (!plat::fileExists(GetShellFolder() + "eula.abc")) return FailWith(128, true);
    core.SignalFile("eula.abc");
  }
  if (!listsAuth) {
    // Asks for the resolved module, not for a file of this name, because the library on disk is
    // ZEVAuth.so.
    if (plat::resolveModulePath(GetShellFolder() + "ZEVAuth.dll").empty()) return FailWith(129, true);
    core.SignalFile("ZEVAuth.dll");
  }
  return true;
}

}  // namespace shell
