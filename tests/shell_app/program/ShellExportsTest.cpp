// ChangePassword and EditProfile, the shell program's exports, reached as a
// caller reaches them: ZEVshell started against the whole testbed, a caller
// preloaded into its process binding them through plat's module loader by
// name (ExportCaller.cpp), the dialogs they show answered by the shell's
// automation. The testbed's servers must see the new password and the
// edited profile, and the member must then log in with the new password.
// ShellShutdown, called the same way, ends the running shell; ShellStartup
// on a running shell changes nothing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "ShellProgram.h"

namespace {

using namespace shell_program;

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Text as the member store writes it: UTF-16 code units in hex.
std::string StoreHex(const std::string& text) {
  std::string out;
  char unit[8];
  for (unsigned char c : text) {
    std::snprintf(unit, sizeof unit, "%04x", c);
    out += unit;
  }
  return out;
}

// The member store line of a profile field of the testbed member (user 1001).
std::string ProfileLine(int field, const std::string& text) {
  return "profile 1001 " + std::to_string(field) + " " + StoreHex(text) + "\n";
}

// The member store line of the testbed member: name, community, password
// digest and user id.
std::string MemberLine(const std::string& store) {
  const size_t at = store.find("member " + StoreHex("guest") + " ");
  return at == std::string::npos ? "" : store.substr(at, store.find('\n', at) - at);
}

// The environment that preloads the caller into the shell. A sanitizer build
// of the shell wants its run time first among the libraries; the preloaded
// caller comes before it, which is harmless here.
std::map<std::string, std::string> CallerEnvironment(const Testbed& testbed, const std::string& automation) {
  std::string asan = "verify_asan_link_order=0";
  if (const char* options = std::getenv("ASAN_OPTIONS")) asan = std::string(options) + ":" + asan;
  return {{"ZEV_SHELL_AUTOMATION", automation},
          {"LD_PRELOAD", EXPORT_CALLER_MODULE},
          {"ASAN_OPTIONS", asan},
          {"ZEV_EXPORT_CALLER_GO", testbed.Folder() + "/go"},
          {"ZEV_EXPORT_CALLER_REPORT", testbed.Folder() + "/calls.txt"}};
}

// Hands the caller the exports to call (it waits on the FIFO's other end).
bool Call(const Testbed& testbed, const std::string& names) {
  const int fifo = ::open((testbed.Folder() + "/go").c_str(), O_WRONLY | O_NONBLOCK);
  if (fifo < 0) return false;
  const bool written = ::write(fifo, names.data(), names.size()) == ssize_t(names.size());
  ::close(fifo);
  return written;
}

// The requests of logins in the authentication server's transcript (message
// 201, kind 3, after the four bytes of length).
size_t Logins(const std::string& transcript) { return Count(transcript, "c900000003000000"); }

TEST(ShellExports, ChangePasswordAndEditProfileReachTheServersAndTheNewPasswordLogsIn) {
  Testbed testbed("movies = 0\n");
  ASSERT_TRUE(testbed.Started()) << testbed.Log();
  const std::string store = testbed.Folder() + "/tb/auth/members.txt";
  const std::string memberLine = MemberLine(ReadFile(store));
  ASSERT_NE(memberLine, "") << ReadFile(store);
  ASSERT_NE(ReadFile(store).find(ProfileLine(1, "06-15-1980")), std::string::npos) << ReadFile(store);
  ASSERT_EQ(::mkfifo((testbed.Folder() + "/go").c_str(), 0600), 0);

  // The member logs in and has the password remembered. Change Password:
  // a mistyped current password is refused (the error box is answered) and
  // the dialog comes again; then the right one with the new password twice.
  // The profile: a new e-mail address, then a second edit that is cancelled.
  const std::string answers = testbed.Folder() + "/answers.txt";
  WriteFile(answers,
            "dialog 133 1006=guest 1010=zevplay check 1004 press 1\n"
            "dialog 144 1037=zevplai 1010=sharper7 1034=sharper7 press 1\n"
            "msgbox 1\n"
            "dialog 144 1037=zevplay 1010=sharper7 1034=sharper7 press 1\n"
            "dialog 153 1009=card.shark@example.test press 1\n"
            "dialog 153 1009=other@example.test press 2\n");
  {
    ShellProcess shell(testbed, CallerEnvironment(testbed, answers));
    ASSERT_TRUE(shell.WaitForLog("The display is enabled.")) << shell.Log() << shell.Output();
    const std::string before = testbed.AuthTranscript();

    ASSERT_TRUE(Call(testbed, "ChangePassword\nEditProfile\nEditProfile\n"))
        << "the caller is not waiting\n" << shell.Output();
    const std::string calls = testbed.Folder() + "/calls.txt";
    ASSERT_TRUE(WaitFor([&] { return Count(ReadFile(calls), "EditProfile returned") == 2; }, 60000))
        << ReadFile(calls) << shell.Log() << shell.Output();
    EXPECT_EQ(ReadFile(calls),
              "ChangePassword bound\nChangePassword returned\n"
              "EditProfile bound\nEditProfile returned 0\n"
              "EditProfile bound\nEditProfile returned 0\n");
    const std::string log = shell.Log();
    EXPECT_EQ(Count(log, "Dialog 144 is open."), 2u) << log;
    EXPECT_NE(log.find("Authentication error -10 while updating account."), std::string::npos) << log;
    EXPECT_EQ(Count(log, "Dialog 153 is open."), 2u) << log;

    // The authentication server saw the two logins carrying a new password;
    // its store holds the new password (the member's digest is another) and
    // the first edit only, with the birth date the profile had.
    const std::string after = testbed.AuthTranscript();
    ASSERT_GE(after.size(), before.size());
    EXPECT_EQ(Logins(after.substr(before.size())), 2u) << after;
    const std::string members = ReadFile(store);
    const std::string changedLine = MemberLine(members);
    EXPECT_NE(changedLine, "") << members;
    EXPECT_NE(changedLine, memberLine) << "the password is unchanged\n" << members;
    EXPECT_NE(members.find(ProfileLine(15, "card.shark@example.test")), std::string::npos) << members;
    EXPECT_EQ(members.find(StoreHex("other@example.test")), std::string::npos) << "a cancelled edit is kept";
    EXPECT_NE(members.find(ProfileLine(1, "06-15-1980")), std::string::npos) << members;
    EXPECT_EQ(shell.Close(), 0) << shell.Output();
    EXPECT_EQ(shell.Log().find("sharper7"), std::string::npos) << "the new password never reaches the log";
  }

  // The next start logs in with the remembered password, which is the new one.
  WriteFile(answers, "dialog 133 press 1\n");
  ShellProcess again(testbed, {{"ZEV_SHELL_AUTOMATION", answers}});
  ASSERT_TRUE(WaitFor([&] { return again.Log().find("The member is logged in") != std::string::npos ||
                                    again.Log().find("was not recognized") != std::string::npos; }, 90000))
      << again.Log() << again.Output();
  ASSERT_EQ(again.Log().find("was not recognized"), std::string::npos) << "the new password is refused\n"
                                                                          << again.Log();
  EXPECT_TRUE(again.WaitForLog("The display is enabled.")) << again.Log();
  EXPECT_EQ(again.Close(), 0) << again.Output();
}

// ShellShutdown from a caller while the shell runs: the shell shuts down
// once and ends as when it is closed, its end page opened. ShellStartup
// before it changes nothing: a second start-up would make the core, the
// updater and the main window again under the running ones; the call gets
// the first one's result instead.
TEST(ShellExports, ShellShutdownEndsTheRunningShellOnceAndShellStartupChangesNothing) {
  struct Case {
    const char* calls;
    const char* reported;
  };
  const Case cases[] = {
      {"ShellShutdown\n", "ShellShutdown bound\nShellShutdown returned 0\n"},
      {"ShellStartup\nShellShutdown\n",
       "ShellStartup bound\nShellStartup returned 0\nShellShutdown bound\nShellShutdown returned 0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.calls);
    Testbed testbed("movies = 0\n");
    ASSERT_TRUE(testbed.Started()) << testbed.Log();
    ASSERT_EQ(::mkfifo((testbed.Folder() + "/go").c_str(), 0600), 0);
    const std::string answers = testbed.Folder() + "/answers.txt";
    WriteFile(answers, "dialog 133 1006=guest 1010=zevplay press 1\n");
    ShellProcess shell(testbed, CallerEnvironment(testbed, answers));
    ASSERT_TRUE(shell.WaitForLog("The display is enabled.")) << shell.Log() << shell.Output();
    ASSERT_TRUE(Call(testbed, c.calls));
    EXPECT_EQ(shell.WaitForExit(), 0) << shell.Output();
    EXPECT_EQ(ReadFile(testbed.Folder() + "/calls.txt"), c.reported);
    EXPECT_EQ(Count(shell.Log(), "The shell starts."), 1u) << shell.Log();
    EXPECT_EQ(Count(shell.Log(), "The shell shuts down."), 1u) << shell.Log();
    EXPECT_NE(shell.BrowserPages().find("/pages/goodbye.html"), std::string::npos) << shell.BrowserPages();
  }
}

}  // namespace
