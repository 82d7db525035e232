// A person in ZEVshell as `make run` starts it chats in the game's room:
// the chat input clicked, lines typed with xdotool and Enter, and the chat
// history read off the screen. The slash commands a person types (an action
// with /me, /ignore of a robot) reach the game as typed, with the '/' and
// a '?' in them, and the control panel's '?' opens the About dialog: the
// shell's own keys take neither character while the game has the keyboard.
// Screenshots in <build>/person_screens/<case>.<process id>/.
#include "ShellPerson.h"

namespace {

using namespace shell_person;

class ChatInShell : public ShellPerson {
 protected:
  // The chat input's line, under the chat history (game frame).
  static constexpr int kChatInputX = 270, kChatInputY = 455;

  bool ClickTheChatInput() { return ClickAt(gameLeft_ + kChatInputX, gameTop_ + kChatInputY); }
  // A line typed into the chat input, and Enter.
  bool Say(const std::string& line) {
    return ClickTheChatInput() && x_.xdotool({"type", "--delay", "100", line}) && Keys({"Return"});
  }
  // The chat history's lines as read: its texts are light on dark, in
  // yellow, green, magenta or red, so every light pixel is read as text.
  std::string ReadTheChat(const std::string& shot) {
    const std::vector<std::string> read = ReadPicked(shot, kChatBox, "max(r,max(g,b))>0.55?0:1");
    return read.empty() ? std::string() : read.front();
  }
  // How many pixels of the chat history have the colour (0xRRGGBB).
  int ChatPixelsOf(uint32_t colour) const {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    if (!x_.screenshot(&pixels, &width, &height)) return 0;
    int n = 0;
    for (int y = gameTop_ + kChatBox[1]; y < gameTop_ + kChatBox[1] + kChatBox[3] && y < height; ++y)
      for (int x = gameLeft_ + kChatBox[0]; x < gameLeft_ + kChatBox[0] + kChatBox[2] && x < width; ++x)
        n += (pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] & 0xFFFFFF) == colour;
    return n;
  }
};

TEST_F(ChatInShell, SlashCommandsAndQuestionMarksReachTheGame) {
  Testbed testbed("", false);
  ASSERT_NO_FATAL_FAILURE(JoinARoom(testbed));

  // An action: shown as "** guest ..." in the action's magenta, with its '?'.
  ASSERT_TRUE(Say("/me asks who is ready?"));
  std::string chat;
  EXPECT_TRUE(WaitFor([&] { return ChatPixelsOf(0xFF00FF) > 20; }, 15000))
      << "no action line in the chat: " << ReadTheChat("action");
  EXPECT_TRUE(WaitFor([&] { return (chat = ReadTheChat("action")).find("ready?") != std::string::npos; }, 10000))
      << chat;
  EXPECT_TRUE(HasWordsInOrder(chat, {"asks", "who"})) << chat;
  EXPECT_FALSE(HasWordsInOrder(chat, {"me", "asks"})) << "the command went out as a line: " << chat;

  // Ignoring a robot: the room's notice names it ("Ignoring messages from
  // Mabel."; tesseract misreads the first word now and then).
  ASSERT_TRUE(Say("/ignore Mabel"));
  EXPECT_TRUE(WaitFor(
      [&] { return HasWordsInOrder(chat = ReadTheChat("ignore"), {"messages", "from", "Mabel"}); }, 15000))
      << chat;

  // The control panel's '?' opens the About dialog over the game; Esc closes
  // the panel and the dialog with it.
  ASSERT_TRUE(Keys({"Escape"}));
  std::vector<Word> panel = ShotShowing("control_panel", "Resume", 15000);
  ASSERT_NE(Find(panel, "Resume"), nullptr) << Text(panel);
  ASSERT_TRUE(Keys({"question"}));
  std::vector<Word> about = ShotShowing("about", "Filename", 15000);
  ASSERT_NE(Find(about, "Filename"), nullptr) << "no About dialog: " << Text(about);
  ASSERT_TRUE(Keys({"Escape"}));
  EXPECT_TRUE(WaitFor([&] { return Find(about = Read("about_closed"), "Filename") == nullptr; }, 15000)) << Text(about);
}

}  // namespace
