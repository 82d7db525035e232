#pragma once
// A desktop's window manager (openbox) on the X server DISPLAY names, as a
// person's session runs one: its icons, its task list, its focus.
#include <unistd.h>

#include <string>

#include "ChildProgram.h"

namespace zevtest {

inline bool WindowManagerPresent() { return access("/usr/bin/openbox", X_OK) == 0; }

// Starts it in `program`; true once it manages the screen. Its start-up
// command runs then (a window mapped before that waits on it) and says so
// on our pipe, after openbox's own notes.
inline bool StartWindowManager(ChildProgram& program) {
  if (!program.start({"/usr/bin/openbox", "--sm-disable", "--startup", "/bin/echo managing"})) return false;
  std::string said;
  for (int lines = 0; lines < 20 && said != "managing"; ++lines) said = program.line(10000);
  return said == "managing";
}

}  // namespace zevtest
