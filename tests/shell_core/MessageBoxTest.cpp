// The shell's message boxes, shown through plat's message boxes and read back
// through their automation: caption, icon and text by kind.

#include "core/ShellMessageBox.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "ShellTestHome.h"
#include "core/ShellStrings.h"
#include "plat/fileio.h"
#include "plat/msgbox.h"
#include "plat/resource.h"

namespace {

using namespace shell;
using shell_test::ShellTestHome;

// Fixture for tests that drive plat's message boxes without a user. A test queues an answer, makes
// the shell show a box, then reads the recorded box back through Last(). Queue and records live in
// plat, outside the fixture, so they are reset on both sides of each test; a left-over answer or
// record would otherwise reach the next one.
class ShellMessageBoxes : public ShellTestHome {
 protected:
  void SetUp() override { plat::resetMessageBoxAutomation(); }
  void TearDown() override { plat::resetMessageBoxAutomation(); }
  // With no box recorded this gives an empty record, so a missing box fails the comparisons
  // instead of calling back() on an empty vector.
  static plat::MessageBoxRecord Last() {
    const auto records = plat::recordedMessageBoxes();
    return records.empty() ? plat::MessageBoxRecord{} : records.back();
  }
  // String 181 straight from the program's resources.
  static std::string ClosingSentence() { return plat::loadString(static_cast<plat::HMODULE>(nullptr), 181); }
};

TEST_F(ShellMessageBoxes, EachKindHasItsCaptionIconAndText) {
  struct Case {
    int kind;
    plat::UINT flags;
    const char* caption;
    plat::UINT icon;
    bool closingSentence;
    int answer;
  };
  // Only the error row expects the closing sentence. Kind 7 stands for a kind without an icon: it
  // gets the information caption and adds no icon bits, while the caller's MB_SYSTEMMODAL must
  // still reach the box.
  const Case cases[] = {
      {kMessageInformation, plat::MB_OK, "ZEVshell ", plat::MB_ICONINFORMATION, false, plat::IDOK},
      {kMessageError, plat::MB_OK, "ZEVshell Error", plat::MB_ICONHAND, true, plat::IDOK},
      {kMessageWarning, plat::MB_OKCANCEL, "ZEVshell Warning", plat::MB_ICONEXCLAMATION, false, plat::IDCANCEL},
      {kMessageQuery, plat::MB_YESNO, "ZEVshell Query", plat::MB_ICONQUESTION, false, plat::IDNO},
      {7, plat::MB_OK | plat::MB_SYSTEMMODAL, "ZEVshell ", 0, false, plat::IDOK},
  };
  for (const Case& c : cases) {
    // Queued before the call, because the box takes its answer while it is being shown.
    plat::queueMessageBoxAnswer(c.answer);
    EXPECT_EQ(ShellMessageBox(c.flags, c.kind, "Move %d of %s.", 3, "five"), c.answer) << c.kind;
    const plat::MessageBoxRecord box = Last();
    EXPECT_EQ(box.caption, c.caption) << c.kind;
    EXPECT_EQ(box.style, c.flags | c.icon) << c.kind;
    EXPECT_EQ(box.text, std::string("Move 3 of five.") + (c.closingSentence ? ClosingSentence() : "")) << c.kind;
    EXPECT_EQ(box.owner, nullptr);
  }
}

TEST_F(ShellMessageBoxes, ASystemErrorShowsTheNumberOfTheFailedCall) {
  plat::File file;
  const plat::FileError error = file.open(inShell("no such file"), plat::FileMode::read);
  // The expected text below holds this number, so the test stops here if the open failed for
  // another reason.
  ASSERT_EQ(error, ENOENT);
  plat::queueMessageBoxAnswer(plat::IDOK);
  // The format is looked up after the failure; the look-up keeps the number.
  ShellMessageBox(plat::MB_OK, kMessageSystemError, LoadShellString(183).c_str());
  const plat::MessageBoxRecord box = Last();
  EXPECT_EQ(box.caption, "ZEVshell Error");
  EXPECT_EQ(box.style, plat::MB_OK | plat::MB_ICONHAND);
  EXPECT_EQ(box.text, "Failed to write file (Error " + std::to_string(ENOENT) + ")" + ClosingSentence());
}

TEST_F(ShellMessageBoxes, TheOwnerIsPassedOnAndALongTextIsCut) {
  plat::queueMessageBoxAnswer(plat::IDOK);
  const std::string longText(3000, 'x');
  // A made-up handle that is only compared, never used as a window.
  auto* owner = reinterpret_cast<plat::HWND>(static_cast<intptr_t>(0x1234));
  ShellMessageBoxFor(owner, plat::MB_OK, kMessageInformation, "%s", longText.c_str());
  const plat::MessageBoxRecord box = Last();
  EXPECT_EQ(box.owner, owner);
  // Of 3000 characters 1023 are left, which with a terminator fill 1024 bytes.
  EXPECT_EQ(box.text, std::string(1023, 'x'));
}

}  // namespace
