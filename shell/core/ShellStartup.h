#pragma once
// The start-up steps that read the configuration: where the configuration
// URL comes from, shell.cfg once it has arrived, and files.lst, whose
// out-of-date entries go to the updater. The application object runs them
// in its start-up order on the main thread.
#include <string>

namespace shell {

class ShellCore;
class Updater;

// An empty command line: ZEVShell.ini ConfigServerURL (written back when
// missing; still empty: message 125 and false). A command line naming an
// existing file: that file's first line (up to 255 characters). Otherwise
// the command line itself.
bool ReadConfigURL(const std::string& commandLine, std::string& url);

// Waits up to 120 s for shell.cfg, reads it, applies ZEVShell.ini
// UseFullScreen, and hands the update servers and base to the updater.
// Without an update server: message 126 and the quit.
bool LoadShellConfig(ShellCore& core, Updater& updater);

// Waits up to 25 s for files.lst; signals every up-to-date file and queues
// the others with the updater (downloadsQueued tells whether any was);
// eula.abc and ZEVAuth.dll must be listed or present (messages 128, 129).
// A line that names a file outside the shell folder is refused and logged.
bool LoadFileList(ShellCore& core, Updater& updater, bool& downloadsQueued);

}  // namespace shell
