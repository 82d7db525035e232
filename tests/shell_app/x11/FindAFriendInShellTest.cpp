// A person in ZEVshell as `make run` starts it looks for a friend in the room
// chooser: the Find My Friends radio and Continue clicked, a name typed into
// the entry and Find clicked. A name nobody has brings "Could not find
// player with username ..." onto the screen; a robot of the room (they sit
// in the bot's room) brings that room's name and a "Go to" button, whose
// click takes the person into the room, as the bot's transcript tells.
// Screenshots in <build>/person_screens/<case>.<process id>/.
#include "GameDataRuns.h"
#include "ShellPerson.h"

namespace {

using namespace shell_person;

class FindAFriendInShell : public ShellPerson {
 protected:
  // The middle of a chooser control's frame on the screen, from where the
  // game data draws it.
  bool ControlMiddle(int frame, int* x, int* y) const {
    zevtest::RunRect r;
    if (!zevtest::GameDataRun("Choose.srf", frame, &r)) return false;
    *x = gameLeft_ + (r.left + r.right) / 2, *y = gameTop_ + (r.top + r.bottom) / 2;
    return true;
  }
  // Whether the words read lie on one line inside the frame's rectangle.
  bool LineInControl(const std::vector<Word>& words, const std::vector<std::string>& line, int frame) const {
    zevtest::RunRect r;
    return zevtest::GameDataRun("Choose.srf", frame, &r) &&
           FindLine(words, line, gameLeft_ + r.left, gameTop_ + r.top, gameLeft_ + r.right, gameTop_ + r.bottom);
  }
  // Whether the words read lie on one line of the options panel above the
  // name entry (the status line and the found room's information).
  bool LineOverEntry(const std::vector<Word>& words, const std::vector<std::string>& line) const {
    zevtest::RunRect panel, entry;
    return zevtest::GameDataRun("Choose.srf", kOptionsPanel, &panel) &&
           zevtest::GameDataRun("Choose.srf", kNameEntry, &entry) &&
           FindLine(words, line, gameLeft_ + panel.left, gameTop_ + panel.top, gameLeft_ + panel.right,
                    gameTop_ + entry.top);
  }
  // Looks at the whole screen until the line shows inside the frame's
  // rectangle; what the last look read.
  std::vector<Word> ShotWithLine(const std::string& shot, const std::vector<std::string>& line, int frame,
                                 int ms = 20000) {
    std::vector<Word> words;
    WaitFor([&] { return LineInControl(words = Read(shot), line, frame); }, ms);
    return words;
  }
  // The chooser's options panel (cel 2's frame), where the status line and
  // the found room's information stand.
  static constexpr int kOptionsPanel = 5, kFindButton = 90, kGoToButton = 96, kContinueButton = 15;
  static constexpr int kFindFriendsRadio = 41, kNameEntry = 88;
};

TEST_F(FindAFriendInShell, NobodysNameIsNotFoundARobotsRoomIsShownAndItsGoToTakesThePersonThere) {
  Testbed testbed("", false);
  StartMakeRun(testbed);
  ASSERT_GT(run_, 0);
  ASSERT_TRUE(LogIn()) << Log();
  ASSERT_TRUE(Logged("The display is enabled.", 60000)) << Log();
  std::vector<Word> chooser = ShotShowing("room_chooser", "Friends");
  ASSERT_TRUE(FindGameFrame(&gameLeft_, &gameTop_));
  ASSERT_TRUE(LineInControl(chooser, {"Find", "My", "Friends"}, kFindFriendsRadio)) << Text(chooser);
  ASSERT_TRUE(WaitFor([&] { return Bot().find(" in #lobby") != std::string::npos; }, 20000)) << Bot();
  const std::string lobby = BotAfter("accepted ");
  const std::string nick = lobby.substr(0, lobby.find(' '));

  // The radio, then Continue once it is up.
  int x = 0, y = 0;
  ASSERT_TRUE(ControlMiddle(kFindFriendsRadio, &x, &y));
  ASSERT_TRUE(ClickAt(x, y));
  std::vector<Word> options = ShotWithLine("continue", {"Continue"}, kContinueButton);
  ASSERT_TRUE(LineInControl(options, {"Continue"}, kContinueButton)) << Text(options);
  ASSERT_TRUE(ControlMiddle(kContinueButton, &x, &y));
  ASSERT_TRUE(ClickAt(x, y));

  // The find page: the entry's caption and the Find button. The kind of
  // game's heading went with its radios.
  std::vector<Word> page = ShotWithLine("find_page", {"Find", "My", "Friend"}, kNameEntry);
  ASSERT_TRUE(LineInControl(page, {"Find", "My", "Friend"}, kNameEntry)) << Text(page);
  EXPECT_TRUE(LineInControl(page, {"Find"}, kFindButton)) << Text(page);
  EXPECT_EQ(Find(page, "Kind"), nullptr) << Text(page);

  // A name nobody has: typed into the entry, Find clicked.
  ASSERT_TRUE(ControlMiddle(kNameEntry, &x, &y));
  ASSERT_TRUE(ClickAt(x, y + 12));
  ASSERT_TRUE(x_.xdotool({"type", "--delay", "120", "Nobody"}));
  ASSERT_TRUE(ControlMiddle(kFindButton, &x, &y));
  ASSERT_TRUE(ClickAt(x, y));
  const std::vector<std::string> notFound = {"Could", "not", "find", "player", "with", "username", "Nobody."};
  std::vector<Word> answer;
  EXPECT_TRUE(WaitFor([&] { return LineOverEntry(answer = Read("not_found"), notFound); }, 20000)) << Text(answer);
  EXPECT_TRUE(WaitFor([&] { return Bot().find("find_player Nobody: not found") != std::string::npos; }, 5000))
      << Bot();

  // A robot of the room: its name in place of the other, Enter to find.
  ASSERT_TRUE(Keys({"BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace"}));
  ASSERT_TRUE(x_.xdotool({"type", "--delay", "120", "Mabel"}));
  ASSERT_TRUE(Keys({"Return"}));
  const std::vector<std::string> goTo = {"Go", "to", "Test", "Room"};
  std::vector<Word> found = ShotWithLine("found", goTo, kGoToButton);
  ASSERT_TRUE(LineInControl(found, goTo, kGoToButton)) << Text(found) << Bot();
  EXPECT_TRUE(LineOverEntry(found, {"Test", "Room"})) << "the found room's name: " << Text(found);
  EXPECT_NE(Bot().find("find_player Mabel: found in #room"), std::string::npos) << Bot();

  // Go to: the chooser closes and the person logs on in the robot's room.
  ASSERT_TRUE(ControlMiddle(kGoToButton, &x, &y));
  ASSERT_TRUE(ClickAt(x, y));
  EXPECT_TRUE(WaitFor([&] { return Bot().find("accepted " + nick + " in #room") != std::string::npos; }, 30000))
      << nick << "\n" << Bot();
  std::vector<Word> instructions = ShotShowing("instructions", "spacebar");
  EXPECT_NE(Find(instructions, "spacebar"), nullptr) << Text(instructions);
}

}  // namespace
