// A person plays in ZEVshell as `make run` starts it: scripts/run on the
// build starts the whole testbed and the shell in a real SDL window on a
// private Xvfb, on the wall clock, with the sound device make run chooses
// (the null one without a sound card, capturing what it plays). Only real X
// input (xdotool): the login typed into the Login dialog's window, the
// splash and sponsor movies left to end by themselves, the room kind and the
// room chosen with the chooser's keys, the instructions skipped with Space,
// the control panel opened with Esc and its Exit clicked; the shell ends and
// make run stops every server. Each step is checked on a screenshot (kept in
// <build>/person_screens/<case>/, read with tesseract where text matters), in the
// shell's log and the room bot's transcript; what was heard in the captures.
// And a member who leaves at the Login dialog with Esc, and one whose
// shell.cfg switches the movies off and who still sees the banners take turns,
// and one who closes the window while the splash plays.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cmath>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "Programs.h"
#include "ShellProgram.h"
#include "XServer.h"

namespace {

namespace fs = std::filesystem;
using namespace shell_program;

bool ToolsPresent() {
  for (const char* tool : {"/usr/bin/Xvfb", "/usr/bin/xdotool", "/usr/bin/import", "/usr/bin/convert",
                           "/usr/bin/tesseract"})
    if (access(tool, X_OK) != 0) return false;
  return true;
}

// One word tesseract read, with its box in screen pixels.
struct Word {
  std::string text;
  int x = 0, y = 0, width = 0, height = 0;
};

// What a capture file holds: its format and how loud it is.
struct Heard {
  int rate = 0, bits = 0, channels = 0;
  size_t samples = 0;
  double rms = 0;  // of the samples, full scale 1
};

Heard ReadCapture(const std::string& path) {
  const std::string bytes = ReadFile(path);
  Heard heard;
  if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0) return heard;
  auto le = [&](size_t at, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  heard.channels = static_cast<int>(le(22, 2));
  heard.rate = static_cast<int>(le(24, 4));
  heard.bits = static_cast<int>(le(34, 2));
  double sum = 0;
  for (size_t at = 44; at + (heard.bits / 8) <= bytes.size(); at += heard.bits / 8) {
    const double v = heard.bits == 16 ? static_cast<int16_t>(le(at, 2)) / 32768.0
                                      : (static_cast<int>(static_cast<unsigned char>(bytes[at])) - 128) / 128.0;
    sum += v * v;
    ++heard.samples;
  }
  heard.rms = heard.samples ? std::sqrt(sum / static_cast<double>(heard.samples)) : 0;
  return heard;
}

class PersonPlaysInShell : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ToolsPresent()) GTEST_SKIP() << "Xvfb, xdotool, ImageMagick or tesseract missing";
    ASSERT_TRUE(x_.start(1024, 768));
    // A folder of its own for each case: the cases run side by side.
    shots_ = std::string(ZEV_TEST_BINARY_DIR) + "/person_screens/" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(shots_);
    fs::create_directories(shots_);
  }
  void TearDown() override {
    if (run_ > 0) {
      ::kill(-run_, SIGINT);  // as a terminal's Ctrl-C: the script stops the testbed
      WaitExit(run_, 60000);
    }
  }

  // A screenshot kept under that name; the words tesseract reads on it, in
  // screen pixels. The picture is read three times as large, once grey and
  // inverted (the game's light texts on dark panels) and once as the mask of
  // its red pixels (its red button texts on grey, too dim for grey).
  // With a box (left, top, width, height), only that part of the screen is
  // read, and only grey: quick enough to follow a running clock.
  std::vector<Word> Read(const std::string& name, const std::vector<int>& box = {}) {
    const std::string png = shots_ + "/" + name + ".png", big = shots_ + "/" + name + ".ocr.png";
    std::vector<Word> words;
    if (zevtest::runProgram({"/usr/bin/import", "-display", x_.display(), "-window", "root", png}) != 0) return words;
    const int dx = box.size() == 4 ? box[0] : 0, dy = box.size() == 4 ? box[1] : 0;
    for (bool red : {false, true}) {
      if (red && box.size() == 4) break;
      std::vector<std::string> convert = {"/usr/bin/convert", png};
      if (box.size() == 4)
        convert.insert(convert.end(), {"-crop", std::to_string(box[2]) + "x" + std::to_string(box[3]) + "+" +
                                                    std::to_string(box[0]) + "+" + std::to_string(box[1]),
                                       "+repage"});
      if (red) {
        convert.insert(convert.end(), {"-fx", "(r>0.4&&g<0.25&&b<0.25)?0:1", "-resize", "300%"});
      } else {
        // A box's light text alone, as black on white: a small piece of the
        // screen has too few shades for tesseract to tell text from panel.
        if (box.size() == 4)
          convert.insert(convert.end(), {"-colorspace", "gray", "-threshold", "75%", "-resize", "300%", "-negate"});
        else
          convert.insert(convert.end(), {"-colorspace", "gray", "-resize", "300%", "-negate"});
      }
      convert.push_back(big);
      if (zevtest::runProgram(convert) != 0) continue;
      const std::string tsv = zevtest::programOutput({"/usr/bin/tesseract", big, "-", "tsv"});
      fs::remove(big);
      std::istringstream lines(tsv);
      std::string line;
      while (std::getline(lines, line)) {
        // level page block paragraph line word left top width height confidence text
        std::istringstream fields(line);
        std::vector<std::string> f;
        std::string field;
        while (std::getline(fields, field, '\t')) f.push_back(field);
        if (f.size() < 12 || f[0] != "5" || f[11].empty()) continue;
        words.push_back({f[11], dx + std::atoi(f[6].c_str()) / 3, dy + std::atoi(f[7].c_str()) / 3,
                         std::atoi(f[8].c_str()) / 3, std::atoi(f[9].c_str()) / 3});
      }
    }
    return words;
  }
  static const Word* Find(const std::vector<Word>& words, const std::string& text) {
    for (const Word& w : words)
      if (w.text.find(text) != std::string::npos) return &w;
    return nullptr;
  }
  // Takes screenshots until one shows the word; that screen's words.
  std::vector<Word> ShotShowing(const std::string& name, const std::string& text, int ms = 30000) {
    std::vector<Word> words;
    WaitFor([&] { return Find(words = Read(name), text) != nullptr; }, ms);
    return words;
  }
  static std::string Text(const std::vector<Word>& words) {
    std::string all;
    for (const Word& w : words) all += w.text + " ";
    return all;
  }
  // Types the testbed member's login into the Login dialog once it has the keyboard.
  bool LogIn() {
    return x_.waitForFocusedWindow("Login to start game", 30000) &&
           x_.xdotool({"type", "--delay", "120", "guest\tzevplay"}) && Keys({"Return"});
  }
  // The colour of the banner on the screen: the one of the ad server's three
  // (solid red, green or blue pictures of 120 x 30) that covers most of a
  // banner's area; 0 when none does.
  unsigned Banner() const {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    if (!x_.screenshot(&pixels, &width, &height)) return 0;
    unsigned best = 0;
    size_t most = 120 * 30 * 9 / 10;
    for (unsigned colour : {0xFF0000u, 0x00FF00u, 0x0000FFu}) {
      const size_t n = static_cast<size_t>(std::count(pixels.begin(), pixels.end(), colour));
      if (n >= most) most = n, best = colour;
    }
    return best;
  }
  // The shell's main window on the screen: its frame, and its client area
  // (800 x 600 inside plat's frame) at left, top.
  struct MainWindow {
    int x = 0, y = 0, width = 0, height = 0, left = 0, top = 0;
  };
  static bool FindMainWindow(MainWindow* w) {
    const std::string geometry = zevtest::programOutput(
        {"/usr/bin/xdotool", "search", "--onlyvisible", "--name", "^(ZEVShell|Zantor)$", "getwindowgeometry", "--shell"});
    auto field = [&](const char* key, int* value) {
      const size_t at = geometry.find(std::string(key) + "=");
      return at != std::string::npos && std::sscanf(geometry.c_str() + at + std::strlen(key) + 1, "%d", value) == 1;
    };
    if (!field("X", &w->x) || !field("Y", &w->y) || !field("WIDTH", &w->width) || !field("HEIGHT", &w->height))
      return false;
    const int border = (w->width - 800) / 2;
    w->left = w->x + border;
    w->top = w->y + w->height - 600 - border;
    return true;
  }
  // Clicks the close box at the right end of the main window's caption.
  bool ClickClose() {
    MainWindow w;
    if (!FindMainWindow(&w)) return false;
    return x_.xdotool({"mousemove", "--sync", std::to_string(w.left + 790), std::to_string(w.y + (w.top - w.y) / 2),
                       "click", "1"});
  }
  // The game frame (640 x 480 at the client's bottom left) on the screen.
  static bool FindGameFrame(int* left, int* top) {
    MainWindow w;
    if (!FindMainWindow(&w)) return false;
    *left = w.left, *top = w.top + 120;
    return true;
  }
  static std::string Folded(const std::string& word) {
    std::string out;
    for (char c : word)
      if (std::isalnum(static_cast<unsigned char>(c))) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
  }
  // The words of a line of text, read left to right on one line of the
  // screen inside the box (screen pixels); the first word's box, or null.
  static const Word* FindLine(const std::vector<Word>& words, const std::vector<std::string>& line, int left, int top,
                              int right, int bottom) {
    auto inside = [&](const Word& w) { return w.x >= left && w.x + w.width <= right && w.y >= top && w.y + w.height <= bottom; };
    for (const Word& first : words) {
      if (!inside(first) || Folded(first.text) != Folded(line[0])) continue;
      const Word* last = &first;
      size_t matched = 1;
      for (; matched < line.size(); ++matched) {
        const Word* next = nullptr;
        for (const Word& w : words)
          if (inside(w) && Folded(w.text) == Folded(line[matched]) && w.x > last->x && w.x < last->x + last->width + 40 &&
              std::abs(w.y - first.y) < 8)
            next = &w;
        if (!next) break;
        last = next;
      }
      if (matched == line.size()) return &first;
    }
    return nullptr;
  }
  // The vote buttons of the voting rows as the game data draws them: the
  // rectangle (in the game frame) of each, by its number from 1.
  struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
  };
  static std::vector<Box> VoteButtons() {
    std::vector<Box> buttons;
    std::istringstream lines(ReadFile(std::string(ZEV_TEST_SOURCE_DIR) + "/resources/gamedata/GameData.table"));
    bool voting = false;
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("srf ", 0) == 0) voting = line.find("VoteRnd.srf") != std::string::npos;
      const size_t note = line.find("# vote button ");
      if (!voting || line.rfind("run ", 0) != 0 || note == std::string::npos) continue;
      int frame = 0, count = 0, number = 0;
      Box box;
      if (std::sscanf(line.c_str(), "run %d %d %d %d %d %d", &frame, &count, &box.left, &box.top, &box.right,
                      &box.bottom) != 6 ||
          std::sscanf(line.c_str() + note, "# vote button %d", &number) != 1 || number < 1)
        continue;
      if (buttons.size() < static_cast<size_t>(number)) buttons.resize(number);
      buttons[number - 1] = box;
    }
    return buttons;
  }
  bool Keys(const std::vector<std::string>& keys) {
    std::vector<std::string> args = {"key", "--delay", "150"};
    args.insert(args.end(), keys.begin(), keys.end());
    return x_.xdotool(args);
  }

  // scripts/run on this test's view of the build, as make run starts it, on
  // this test's X server; the testbed's folder.
  std::string StartMakeRun(const Testbed& testbed) {
    std::map<std::string, std::string> env = testbed.Environment();
    env["ZEV_HOME"] = testbed.Folder() + "/home";
    env["XDG_RUNTIME_DIR"] = testbed.Folder() + "/runtime";
    env["ZEV_LINK_OPENER"] = "/bin/true";
    env["DISPLAY"] = x_.display();
    // make run's own choices: a real window on a display, the null sound device
    // without a sound card (with one, the test still captures on the null one).
    env["ZEV_DISPLAY"] = "sdl";
    if (fs::exists("/dev/snd")) env["ZEV_AUDIO"] = "null";
    unsetenv("ZEV_AUDIO");
    env["ZEV_SHELL_AUTOMATION"] = "";
    env["ZEV_AUDIO_CAPTURE"] = testbed.Folder() + "/heard.wav";
    // A pace a person follows, shortened so that a round takes about a minute;
    // the same draw of acronyms every run. 40 s to compose: on a full machine
    // the answer entry has come up as late as ten seconds into the round, and
    // the person still needs the time to read the acronym and type.
    env["ZEV_ROOM_PACE"] = "quick,start-delay=15000,comp=40000,vote=25000";
    env["ZEV_ROOM_SEED"] = "41";
    fs::create_directories(testbed.Folder() + "/runtime");
    fs::permissions(testbed.Folder() + "/runtime", fs::perms::owner_all);
    out_ = testbed.Folder() + "/run.out";
    run_ = Spawn({std::string(ZEV_TEST_SOURCE_DIR) + "/scripts/run", testbed.View()}, env, out_, "", true);
    tb_ = testbed.Folder() + "/tb";
    return tb_;
  }
  // make run started, and the shell's Login dialog open.
  bool StartAtLogin(const Testbed& testbed) {
    StartMakeRun(testbed);
    return run_ > 0 && Logged("Dialog 133 is open in a window.");
  }
  // The shell's log, and a wait for a line of it.
  std::string Log() const { return ReadFile(tb_ + "/shell/ZEVlog.txt"); }
  bool Logged(const std::string& text, int ms = 60000) const {
    return WaitFor([&] { return Log().find(text) != std::string::npos; }, ms);
  }
  // The testbed's servers, by the ids their pid files hold.
  static std::vector<std::string> Servers(const std::string& tb) {
    std::vector<std::string> servers;
    for (const char* file : {"/auth/zevtestbed.pid", "/ads/adserver.pid", "/content/nginx.pid.testbed",
                             "/irc/inspircd.pid.testbed", "/irc/bot.pid"})
      servers.push_back(ReadFile(tb + file));
    return servers;
  }
  // make run's end: its status, or -1 after a minute.
  int WaitForMakeRun() {
    const int status = WaitExit(run_, 60000);
    run_ = -1;
    return status;
  }

  zevtest::XServer x_;
  std::string shots_, out_, tb_;
  pid_t run_ = -1;
};

TEST_F(PersonPlaysInShell, LogsInChoosesARoomByItsKeysSkipsTheInstructionsAndLeavesThroughTheControlPanel) {
  Testbed testbed("", false);
  const std::string tb = StartMakeRun(testbed);
  ASSERT_GT(run_, 0);
  const std::string& out = out_;
  auto bot = [&] { return ReadFile(tb + "/irc/bot.log"); };

  // The Login dialog is a window with the keyboard: the member types into it.
  ASSERT_TRUE(Logged("Dialog 133 is open in a window.")) << ReadFile(out) << Log();
  ASSERT_FALSE(x_.waitForVisibleWindow("Login to start game", 30000).empty()) << Log();
  ASSERT_TRUE(x_.waitForFocusedWindow("Login to start game", 30000)) << Log();
  Read("0-login");
  ASSERT_TRUE(x_.xdotool({"type", "--delay", "120", "guest\tzevplay"}));
  ASSERT_TRUE(Keys({"Return"}));
  ASSERT_TRUE(Logged("The main window is shown.")) << Log() << ReadFile(out);

  // The splash and the sponsor's movie play to their ends on the wall clock,
  // without a key: a sound device that never plays would hold them for good.
  Read("1-splash");
  EXPECT_TRUE(Logged("splash.swf has ended.", 30000)) << Log();
  ASSERT_TRUE(Logged("The display is enabled.", 30000)) << Log();
  EXPECT_EQ(Log().find("Esc ends the splash movie."), std::string::npos);

  // The room chooser offers both kinds of game: the member (born 1980) is an adult.
  std::vector<Word> chooser = ShotShowing("2-room-chooser", "Clean");
  ASSERT_NE(Find(chooser, "Clean"), nullptr) << Text(chooser) << Log();
  EXPECT_NE(Find(chooser, "Language"), nullptr) << "only the clean kind offered: " << Text(chooser);

  // The chooser's keys, pressed at a person's pace: K the clean kind, L the
  // room list, Enter on to it.
  ASSERT_TRUE(Keys({"k", "l", "Return"}));
  std::vector<Word> rooms = ShotShowing("3-room-list", "Players");
  ASSERT_NE(Find(rooms, "Players"), nullptr) << "no room list: " << Text(rooms);
  // Enter takes the room the list shows chosen.
  ASSERT_TRUE(Keys({"Return"}));
  std::vector<Word> instructions = ShotShowing("4-instructions", "spacebar");
  ASSERT_NE(Find(instructions, "spacebar"), nullptr) << Text(instructions);
  EXPECT_TRUE(WaitFor([&] { return bot().find(" in #room") != std::string::npos; }, 20000)) << bot();
  // Space skips the instructions: their card goes.
  ASSERT_TRUE(Keys({"space"}));
  EXPECT_TRUE(WaitFor([&] { return Find(Read("5-after-space"), "spacebar") == nullptr; }, 20000));

  // The first round: its acronym (in the bot's transcript), a phrase typed
  // into the answer entry once its prompt is up, and the bot hears it.
  auto after = [&](const std::string& head) {
    const std::string text = bot();
    const size_t at = text.find(head);
    if (at == std::string::npos) return std::string();
    const size_t from = at + head.size();
    return text.substr(from, text.find_first_of(" \n", from) - from);
  };
  ASSERT_TRUE(WaitFor([&] { return !after("zev_room_bot: playing ").empty(); }, 60000)) << bot();
  const std::string nick = after("zev_room_bot: playing ");
  ASSERT_TRUE(WaitFor([&] { return !after("zev_room_bot: round 1 ").empty(); }, 60000)) << bot();
  const std::string acronym = after("zev_room_bot: round 1 ");
  // The composition's message box asks for the answer, in the game frame's
  // lower part, under the acronym's tiles.
  int gameLeft = 0, gameTop = 0;
  ASSERT_TRUE(FindGameFrame(&gameLeft, &gameTop));
  std::vector<Word> composition;
  std::string seen;  // what each look read
  ASSERT_TRUE(WaitFor(
      [&] {
        composition = Read("6-composition", {gameLeft, gameTop + 240, 440, 240});
        seen += "[" + Text(composition) + "] ";
        return FindLine(composition, {"Type", "your", "answer", "and", "press", "Enter"}, gameLeft, gameTop + 240,
                        gameLeft + 440, gameTop + 480) != nullptr;
      },
      30000))
      << "no answer prompt: " << seen << "\n" << bot();
  static const char* const kWords[26] = {"apples", "bold",  "cats",  "dance", "every", "fine",  "great",
                                         "happy",  "ideas", "jump",  "kites", "lovely", "moons", "never",
                                         "over",   "purple", "quiet", "red",   "songs", "today", "under",
                                         "very",   "wild",  "xrays", "young", "zebras"};
  std::string phrase;
  for (char c : acronym)
    if (c >= 'A' && c <= 'Z') phrase += (phrase.empty() ? "" : " ") + std::string(kWords[c - 'A']);
  ASSERT_FALSE(phrase.empty()) << acronym;
  ASSERT_TRUE(x_.xdotool({"type", "--delay", "100", phrase}));
  ASSERT_TRUE(Keys({"Return"}));
  EXPECT_TRUE(WaitFor([&] { return bot().find("answer from " + nick) != std::string::npos; }, 15000))
      << "\"" << phrase << "\" for " << acronym << " never reached the bot\n" << bot();
  Read("7-answered");

  // The vote: everyone's phrases in rows, each with its vote button at its
  // left where the game data draws it; a click on the button of the row of a
  // robot's phrase, read on the screen, and the bot counts it.
  ASSERT_TRUE(WaitFor([&] { return bot().find("sent start_voting_round") != std::string::npos; }, 60000)) << bot();
  auto folded = [](const std::string& word) { return Folded(word); };
  // The robots' phrases of the round: who, and the first two words.
  struct Phrase {
    std::string who, first, second;
  };
  std::vector<Phrase> phrases;
  {
    std::istringstream lines(bot());
    for (std::string line; std::getline(lines, line);) {
      const std::string head = "zev_room_bot: answer from zr";
      if (line.rfind(head, 0) != 0) continue;
      const size_t quote = line.find('"');
      if (quote == std::string::npos) continue;
      const std::string who = line.substr(head.size() - 2, quote - 1 - (head.size() - 2));
      std::istringstream words(line.substr(quote + 1));
      Phrase phrase{who, "", ""};
      words >> phrase.first >> phrase.second;
      phrases.push_back({who, folded(phrase.first), folded(phrase.second)});
    }
  }
  ASSERT_FALSE(phrases.empty()) << "no robot answered\n" << bot();
  const std::vector<Box> buttons = VoteButtons();
  ASSERT_GE(buttons.size(), 3u) << "the game data's vote buttons";
  std::string votedFor;
  int rowY = -1;
  // A row is a robot's phrase when its first two words stand side by side
  // on one line (the chat passing over the rows has words of its own).
  ASSERT_TRUE(WaitFor(
      [&] {
        const std::vector<Word> words = Read("8-voting");
        for (const Word& w : words) {
          if (w.x < gameLeft + buttons[0].right || w.x > gameLeft + 640) continue;  // right of the buttons
          for (const Phrase& p : phrases) {
            if (folded(w.text) != p.first) continue;
            for (const Word& next : words)
              if (folded(next.text) == p.second && next.x > w.x && next.x < w.x + w.width + 40 &&
                  std::abs(next.y - w.y) < 8) {
                votedFor = p.who, rowY = w.y + w.height / 2 - gameTop;
                return true;
              }
          }
        }
        return false;
      },
      25000))
      << "no robot's phrase in the rows\n" << bot();
  // The button beside the row: the one whose middle is nearest the phrase's line.
  size_t row = 0;
  auto middle = [](const Box& b) { return (b.top + b.bottom) / 2; };
  for (size_t b = 1; b < buttons.size(); ++b)
    if (std::abs(middle(buttons[b]) - rowY) < std::abs(middle(buttons[row]) - rowY)) row = b;
  ASSERT_LT(std::abs(middle(buttons[row]) - rowY), 20) << "no vote button beside the phrase's line at " << rowY;
  const Box& button = buttons[row];
  ASSERT_TRUE(x_.xdotool({"mousemove", "--sync", std::to_string(gameLeft + (button.left + button.right) / 2),
                          std::to_string(gameTop + middle(button)), "click", "1"}));
  EXPECT_TRUE(WaitFor([&] { return bot().find("vote from " + nick + " for " + votedFor) != std::string::npos; }, 10000))
      << "the click on row " << row << " for " << votedFor << "\n" << bot();
  Read("9-voted");

  // Esc opens the control panel; its Exit leaves the game and the shell.
  ASSERT_TRUE(Keys({"Escape"}));
  std::vector<Word> panel = ShotShowing("10-control-panel", "Exit");
  const Word* exit = Find(panel, "Exit");
  ASSERT_NE(exit, nullptr) << Text(panel);
  EXPECT_NE(Find(panel, "Problem"), nullptr) << Text(panel);
  const std::vector<std::string> servers = Servers(tb);
  ASSERT_TRUE(x_.xdotool({"mousemove", "--sync", std::to_string(exit->x + exit->width / 2),
                          std::to_string(exit->y + exit->height / 2), "click", "1"}));
  EXPECT_EQ(WaitForMakeRun(), 0) << ReadFile(out) << Log();
  EXPECT_NE(Log().find("The shell shuts down."), std::string::npos) << Log();
  for (const std::string& pid : servers) EXPECT_FALSE(Alive(pid)) << "server " << pid << " still runs";

  // What was heard, each device's own playing captured when it closed: the
  // splash and the sponsor's movie opened theirs first, the game its mixer
  // last; the jingle, the sponsor's chime and the game's music and voices
  // are each there and not silence.
  std::vector<Heard> devices;
  for (int n = 1; fs::exists(testbed.Folder() + "/heard." + std::to_string(n) + ".wav"); ++n)
    devices.push_back(ReadCapture(testbed.Folder() + "/heard." + std::to_string(n) + ".wav"));
  ASSERT_GE(devices.size(), 3u) << "captures of the shell's movies and of the game";
  EXPECT_GT(devices[0].rms, 0.01) << "the splash's jingle";
  EXPECT_GT(devices[1].rms, 0.01) << "the sponsor's sound";
  EXPECT_GT(devices.back().samples, static_cast<size_t>(devices.back().rate)) << "the game plays for seconds";
  EXPECT_GT(devices.back().rms, 0.01) << "the game's music and voices";
}

// Esc on the Login dialog, as a member who changed his mind: the shell ends
// at once with every thread of its own, and make run stops the testbed.
TEST_F(PersonPlaysInShell, EscOnTheLoginDialogEndsTheShellWithItsThreads) {
  Testbed testbed("", false);
  ASSERT_TRUE(StartAtLogin(testbed)) << ReadFile(out_);
  ASSERT_TRUE(x_.waitForFocusedWindow("Login to start game", 30000)) << Log();
  const std::vector<std::string> servers = Servers(tb_);
  ASSERT_TRUE(Keys({"Escape"}));
  EXPECT_EQ(WaitForMakeRun(), 0) << ReadFile(out_) << Log();
  EXPECT_NE(Log().find("Dialog 133 ended with 2."), std::string::npos) << Log();
  EXPECT_EQ(Log().find("did not stop"), std::string::npos) << Log();
  for (const std::string& pid : servers) EXPECT_FALSE(Alive(pid)) << "server " << pid << " still runs";
}

// movies = 0 in shell.cfg: no splash and no sponsor's movie, and the banners
// (every 2 seconds here) still take their turns in the ad place.
TEST_F(PersonPlaysInShell, WithoutMoviesTheBannersStillTakeTurns) {
  Testbed testbed("movies = 0\nbannerfrequency = 2\n", false);
  ASSERT_TRUE(StartAtLogin(testbed)) << ReadFile(out_);
  ASSERT_TRUE(LogIn()) << Log();
  ASSERT_TRUE(Logged("The display is enabled.")) << Log();
  EXPECT_EQ(Log().find("Playing "), std::string::npos) << Log();
  unsigned first = 0;
  ASSERT_TRUE(WaitFor([&] { return (first = Banner()) != 0; }, 30000)) << "no banner shown\n" << Log();
  Read("11-banner");
  unsigned next = 0;
  EXPECT_TRUE(WaitFor([&] { return (next = Banner()) != 0 && next != first; }, 30000))
      << "the banner stays " << std::hex << first << "\n" << Log();
  Read("12-next-banner");
}

// The window's close box while the splash plays: the movie ends with the
// window, and the shell and make run end at once, every thread with them.
TEST_F(PersonPlaysInShell, ClosingTheWindowDuringTheSplashEndsTheShellAtOnce) {
  Testbed testbed("", false);
  ASSERT_TRUE(StartAtLogin(testbed)) << ReadFile(out_);
  ASSERT_TRUE(LogIn()) << Log();
  ASSERT_TRUE(Logged("splash.swf.")) << Log();
  ASSERT_TRUE(ClickClose()) << Log();
  const auto closed = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitForMakeRun(), 0) << ReadFile(out_) << Log();
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - closed);
  // The close came while the splash played, and ended it.
  const size_t closes = Log().find("The main window closes."), ended = Log().find("splash.swf has ended.");
  ASSERT_NE(closes, std::string::npos) << Log();
  EXPECT_LT(closes, ended) << "the close came too late\n" << Log();
  EXPECT_LT(took.count(), 10000) << Log();
  EXPECT_EQ(ReadFile(out_).find("still running"), std::string::npos) << ReadFile(out_);
}

}  // namespace
