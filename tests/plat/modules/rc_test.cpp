// The resource compiler refuses bad scripts with the line at fault.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "module_test_support.h"

// POSIX leaves it to the program to declare this. It is passed to posix_spawn so that the compiler
// runs with the test's own environment.
extern char** environ;

namespace {

using namespace module_test;

struct RunResult {
  // Stays -1 when the pipe or the spawn fails, and is -1 again when the child is killed by a
  // signal, so it can't be mistaken for a real exit status of 0 to 255.
  int exitCode = -1;
  std::string errors;
};

// Runs zevrc on a script and collects what it wrote to standard error.
RunResult compile(const std::string& script, const std::string& output) {
  RunResult result;
  int errors[2];
  if (pipe(errors) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The actions run in this order in the child: its descriptor 2 becomes the pipe's write end,
  // then it drops the read end, which only the parent uses.
  posix_spawn_file_actions_adddup2(&actions, errors[1], 2);
  posix_spawn_file_actions_addclose(&actions, errors[0]);
  std::string program = PLAT_ZEVRC;
  char* argv[] = {program.data(), const_cast<char*>(script.c_str()), const_cast<char*>(output.c_str()), nullptr};
  pid_t pid = -1;
  // posix_spawn returns an error number instead of setting errno, so 0 means that the child was
  // started.
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent has to give up its own write end before reading. While it is open, read never
  // reports end of file and the loop below would hang.
  close(errors[1]);
  if (spawned == 0) {
    char buffer[256];
    ssize_t got;
    while ((got = read(errors[0], buffer, sizeof buffer)) > 0) result.errors.append(buffer, static_cast<size_t>(got));
    // Waiting comes after the pipe is drained: a child with more output than the pipe holds would
    // block in write and never exit.
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  close(errors[0]);
  return result;
}

TEST(ResourceCompiler, BadScriptsFailWithTheirLine) {
  struct Case {
    const char* script;
    const char* message;
  };
  const Case cases[] = {
      {"STRINGTABLE\nBEGIN\n 1 \"open\nEND\n", "script.rc:3: unterminated string"},
      {"STRINGTABLE {\n 1 \"a\"\n 1 \"b\"\n}\n", "script.rc:3: STRING 1 is defined twice"},
      {"STRINGTABLE {\n 70000 \"a\"\n}\n", "script.rc:2: string id out of range"},
      {"STRINGTABLE {\n 1 \"a\"\n", "script.rc:3: STRINGTABLE without END"},
      {"\n\nMENU 1 \"x\"\n", "script.rc:3: unknown statement MENU"},
      {"RCDATA 5 \"no-such-file.bin\"\n", "script.rc:1: cannot read"},
      {"VERSIONINFO {\n FILEVERSION 1,2,70000,4\n}\n", "script.rc:2: version part out of range"},
      {"VERSIONINFO {\n VALUE \"A\" \"x\"\n VALUE \"a\" \"y\"\n}\n", "script.rc:3: value a is given twice"},
      {"RESOURCE STRING 1 TEXT \"x\"\n", "script.rc:1: STRING resources come from STRINGTABLE"},
      {"STRINGTABLE {\n 1 \"bad \\q escape\"\n}\n", "script.rc:2: unknown escape"},
      {"STRINGTABLE {\n 12ab \"x\"\n}\n", "script.rc:2: bad number"},
      {"RCDATA NAME TEXT \"a\"\nRCDATA name TEXT \"b\"\n", "script.rc:2: RCDATA NAME is defined twice"},
      {"ACCELERATORS 1 {\n \"ab\", 5\n}\n", "script.rc:2: expected an accelerator key"},
      {"ACCELERATORS 1 {\n \"a\", 5, SHOUT\n}\n", "script.rc:2: unknown accelerator option SHOUT"},
      {"ACCELERATORS 1 {\n \"a\", 5\n", "script.rc:3: ACCELERATORS without END"},
      {"1 DIALOGEX 0, 0, 10\nBEGIN\nEND\n", "script.rc:2: expected dialog position"},
      {"1 DIALOG 0, 0, 10, 10\nSTYLE WS_POPUP | WS_WOBBLY\nBEGIN\nEND\n", "script.rc:2: unknown style WS_WOBBLY"},
      {"1 DIALOG 0, 0, 10, 10\nBEGIN\n SLIDER \"x\", 5, 1, 1, 1, 1\nEND\n", "script.rc:3: unknown dialog control SLIDER"},
      {"1 DIALOG 0, 0, 10, 10\nBEGIN\n LTEXT \"x\", 5, 1, 1, 1, 40000\nEND\n", "script.rc:3: control position out of range"},
      {"1 DIALOG 0, 0, 10, 10\nFONT 8, \"\"\nBEGIN\nEND\n", "script.rc:2: bad font face"},
      {"1 DIALOG 0, 0, 10, 10\nBEGIN\n CONTROL \"\", 5, , 0, 1, 1, 1, 1\nEND\n", "script.rc:3: expected the control's class"},
      {"1 DIALOG 0, 0, 10, 10\nBEGIN\n PUSHBUTTON \"x\", 5, 1, 1, 1, 1\n", "script.rc:4: dialog without END"},
      {"1 DIALOG 0, 0, 10, 10 BEGIN END\n1 DIALOGEX 0, 0, 5, 5 BEGIN END\n", "script.rc:2: DIALOG 1 is defined twice"},
  };
  TempFolder folder;
  const std::string script = folder.path() + "/script.rc";
  const std::string output = folder.path() + "/out.zevres";
  for (const Case& c : cases) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the compiler opens it.
    std::ofstream(script, std::ios::trunc) << c.script;
    RunResult result = compile(script, output);
    // Exactly 1 is asked for, so a crash or a failed start, both -1, does not pass as a refusal.
    EXPECT_EQ(result.exitCode, 1) << c.script;
    EXPECT_NE(result.errors.find(c.message), std::string::npos) << "got: " << result.errors << "for: " << c.script;
  }
}

TEST(ResourceCompiler, AGoodScriptCompiles) {
  TempFolder folder;
  const std::string script = folder.path() + "/script.rc";
  // Puts a comment, a one-line table in braces, a comma after the id, doubled quotes inside a
  // string, and hex and octal escapes into one script. The compiler sees \x41\102, the bytes "AB".
  std::ofstream(script) << "// comment\nSTRINGTABLE { 1, \"a \"\"b\"\"\" }\nRCDATA 2 TEXT \"\\x41\\102\"\n";
  RunResult result = compile(script, folder.path() + "/out.zevres");
  EXPECT_EQ(result.exitCode, 0) << result.errors;
}

}  // namespace
