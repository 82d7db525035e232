#pragma once
// The self-update hand-over: when the program's version text differs from
// shell.cfg ShellVersion (older or newer), the new program is fetched under
// its compressed name through the ordinary downloads and the outside
// self-updater ShellUpdate is started with three arguments (the program's
// path, the downloaded program's path, the configuration URL); the shell
// then quits.
//
// The new program is code from a plain-HTTP server, so it is trusted only
// as the signed manifest lists it: without a manifest that verifies and
// names it, or when the fetched file is not the one listed, there is no
// self-update and the shell goes on with the program it has. The decision
// waits for the manifest fetch to end, and the self-updater itself must be
// the one the manifest lists before it is started.
#include <string>

namespace shell {

class ShellCore;
class Updater;

// The self-updater beside the program (no ".exe" on this system).
inline constexpr const char* kShellUpdaterProgram = "ShellUpdate";
// How long the update decision waits for the manifest fetch to end.
inline constexpr unsigned kManifestWaitMs = 25000;

// The program's file name with its last character replaced by "_".
std::string CompressedProgramName(const std::string& programPath);

// True when start-up goes on (current, or no trusted update); false when
// it handed over or failed (the quit is requested then).
bool CheckShellUpdate(ShellCore& core, Updater& updater, const std::string& programPath,
                      const std::string& ownVersion);

}  // namespace shell
