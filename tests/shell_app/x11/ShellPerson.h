#pragma once
// A person in ZEVshell as `make run` starts it, for the tests that play in
// it: scripts/run on a view of the build with the whole testbed, the shell
// in a real SDL window on the test's own Xvfb, the wall clock; only real X
// input (xdotool), and what the person sees read from screenshots with
// tesseract. The steps a person takes (the login, the room chooser, an
// answer, a vote click, a category click, the control panel's Exit), the
// game frame's place in the shell's window, and the room bot's transcript.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Programs.h"
#include "ShellProgram.h"
#include "XServer.h"

namespace shell_person {

namespace fs = std::filesystem;
using namespace shell_program;

inline bool ToolsPresent() {
  for (const char* tool : {"/usr/bin/Xvfb", "/usr/bin/xdotool", "/usr/bin/import", "/usr/bin/convert",
                           "/usr/bin/tesseract"})
    if (access(tool, X_OK) != 0) return false;
  return true;
}

// The chat history's box in the game frame (left, top, width, height), where
// the game data draws it.
inline const std::vector<int> kChatBox = {442, 290, 195, 146};

// One word tesseract read, with its box in screen pixels.
struct Word {
  std::string text;
  int x = 0, y = 0, width = 0, height = 0;
};

class ShellPerson : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ToolsPresent()) GTEST_SKIP() << "Xvfb, xdotool, ImageMagick or tesseract missing";
    ASSERT_TRUE(x_.start(screenWidth_, screenHeight_));
    // A folder of its own for each case and program: ctest runs the cases
    // side by side, each alone and all of them in one program, so the same
    // case may be played twice at once (and the looks share names).
    shots_ = std::string(ZEV_TEST_BINARY_DIR) + "/person_screens/" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name() + "." + std::to_string(getpid());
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
  // read, and only grey: quick enough to follow a running clock. Without
  // one, the screen's part WholeView gives is read (all of it by default).
  std::vector<Word> Read(const std::string& name, const std::vector<int>& box = {}) {
    const std::string png = shots_ + "/" + name + ".png";
    if (zevtest::runProgram({"/usr/bin/import", "-display", x_.display(), "-window", "root", png}) != 0) return {};
    return ReadFrom(png, box.size() == 4 ? box : WholeView(), box.size() == 4);
  }
  // The same on a screenshot taken before of the screen's part whose top
  // left corner is at (originX, originY): the words in `area` of the screen
  // (all of the shot when empty), `part` as Read's box.
  static std::vector<Word> ReadFrom(const std::string& png, const std::vector<int>& area, bool part, int originX = 0,
                                    int originY = 0) {
    const std::string big = png.substr(0, png.size() - 4) + ".ocr.png";
    std::vector<Word> words;
    const int dx = area.size() == 4 ? area[0] : originX, dy = area.size() == 4 ? area[1] : originY;
    for (bool red : {false, true}) {
      if (red && part) break;
      std::vector<std::string> convert = {"/usr/bin/convert", png};
      if (area.size() == 4)
        convert.insert(convert.end(), {"-crop", std::to_string(area[2]) + "x" + std::to_string(area[3]) + "+" +
                                                    std::to_string(area[0] - originX) + "+" +
                                                    std::to_string(area[1] - originY),
                                       "+repage"});
      if (red) {
        convert.insert(convert.end(), {"-fx", "(r>0.4&&g<0.25&&b<0.25)?0:1", "-resize", "300%"});
      } else {
        // A box's light text alone, as black on white: a small piece of the
        // screen has too few shades for tesseract to tell text from panel.
        if (part)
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
  // A screenshot kept under that name, and the text tesseract reads in a
  // box of the game frame (left, top, width, height) once the pixels `fx`
  // picks are made black on white: lines of words, or with `capitals` one
  // line of capital letters, read at each of `scales` (per cent) in turn.
  // The picked text is cut to its own extent with a white margin: tesseract
  // drops or doubles widely spaced capitals lying in a large empty box, and
  // the size it reads best differs from one line to the next.
  static constexpr bool kCapitals = true;
  std::vector<std::string> ReadPicked(const std::string& name, const std::vector<int>& box, const std::string& fx,
                                      bool capitals = false, const std::vector<int>& scales = {400}) {
    return ReadPickedIn(gameLeft_, gameTop_, name, box, fx, capitals, scales);
  }
  // The same in a game frame whose top left corner is at (left, top) on the screen.
  std::vector<std::string> ReadPickedIn(int left, int top, const std::string& name, const std::vector<int>& box,
                                        const std::string& fx, bool capitals = false,
                                        const std::vector<int>& scales = {400}) {
    const std::string png = shots_ + "/" + name + ".png";
    if (zevtest::runProgram({"/usr/bin/import", "-display", x_.display(), "-window", "root", png}) != 0) return {};
    return ReadPickedFrom(png, left, top, box, fx, capitals, scales);
  }
  // The same on a screenshot taken before.
  static std::vector<std::string> ReadPickedFrom(const std::string& png, int left, int top, const std::vector<int>& box,
                                                 const std::string& fx, bool capitals = false,
                                                 const std::vector<int>& scales = {400}) {
    const std::string big = png.substr(0, png.size() - 4) + ".ocr.png";
    std::vector<std::string> readings;
    for (int scale : scales) {
      if (zevtest::runProgram({"/usr/bin/convert", png, "-crop",
                               std::to_string(box[2]) + "x" + std::to_string(box[3]) + "+" +
                                   std::to_string(left + box[0]) + "+" + std::to_string(top + box[1]),
                               "+repage", "-fx", fx, "-resize", std::to_string(scale) + "%", "-trim", "+repage",
                               "-bordercolor", "white", "-border", "20", big}) != 0)
        continue;
      std::vector<std::string> tesseract = {"/usr/bin/tesseract", big, "-", "--psm", "6"};
      if (capitals) tesseract = {"/usr/bin/tesseract", big, "-", "--psm", "7", "-c",
                                 "tessedit_char_whitelist=ABCDEFGHIJKLMNOPQRSTUVWXYZ"};
      readings.push_back(zevtest::programOutput(tesseract));
      fs::remove(big);
    }
    return readings;
  }
  // The part of the screen (left, top, width, height) a look without a box
  // reads; empty for the whole screen.
  virtual std::vector<int> WholeView() const { return {}; }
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
  // The testbed's member, as the person logs in and as the game names them.
  static constexpr const char* kMember = "guest";
  // Types the testbed member's login into the Login dialog once it has the keyboard.
  bool LogIn() {
    return x_.waitForFocusedWindow("Login to start game", 30000) &&
           x_.xdotool({"type", "--delay", "120", std::string(kMember) + "\tzevplay"}) && Keys({"Return"});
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
  // (800 x 600 inside plat's frame) at left, top; its X window. Other
  // programs' game windows on the screen are called "Zantor" too, but are
  // only as wide as the game.
  struct MainWindow {
    int x = 0, y = 0, width = 0, height = 0, left = 0, top = 0;
    std::string id;
  };
  // The frame (x, y, width, height) of the visible X window with that id.
  static bool WindowBox(const std::string& id, MainWindow* w) {
    const std::string geometry = zevtest::programOutput({"/usr/bin/xdotool", "getwindowgeometry", "--shell", id});
    auto field = [&](const char* key, int* value) {
      const size_t at = geometry.find(std::string(key) + "=");
      return at != std::string::npos && std::sscanf(geometry.c_str() + at + std::strlen(key) + 1, "%d", value) == 1;
    };
    w->id = id;
    return field("X", &w->x) && field("Y", &w->y) && field("WIDTH", &w->width) && field("HEIGHT", &w->height);
  }
  // The main window with that id, its frame and client area.
  static bool MainWindowBox(const std::string& id, MainWindow* w) {
    if (!WindowBox(id, w) || w->width < 800) return false;
    const int border = (w->width - 800) / 2;
    w->left = w->x + border;
    w->top = w->y + w->height - 600 - border;
    return true;
  }
  // The first main window on the screen other than the one with id `except`.
  static bool FindMainWindow(MainWindow* w, const std::string& except = "") {
    std::istringstream ids(zevtest::programOutput(
        {"/usr/bin/xdotool", "search", "--onlyvisible", "--name", "^(ZEVShell|Zantor)$"}));
    for (std::string id; ids >> id;)
      if (id != except && MainWindowBox(id, w)) return true;
    return false;
  }
  // Clicks the close box at the right end of the main window's caption (of
  // the window with that id, or the first one found).
  bool ClickClose(const std::string& id = "") {
    MainWindow w;
    if (id.empty() ? !FindMainWindow(&w) : !MainWindowBox(id, &w)) return false;
    return ClickAt(w.left + 790, w.y + (w.top - w.y) / 2);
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
  // Whether the words of a phrase follow each other, in order, in text read off the screen.
  static bool HasWordsInOrder(const std::string& text, const std::vector<std::string>& phrase) {
    std::vector<std::string> read;
    std::istringstream words(text);
    for (std::string word; words >> word;) read.push_back(Folded(word));
    for (size_t at = 0; at + phrase.size() <= read.size(); ++at) {
      size_t matched = 0;
      while (matched < phrase.size() && read[at + matched] == Folded(phrase[matched])) ++matched;
      if (matched == phrase.size()) return true;
    }
    return false;
  }
  static std::string Joined(const std::vector<std::string>& words) {
    std::string all;
    for (const std::string& w : words) all += (all.empty() ? "" : " ") + w;
    return all;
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
  // The grid cells of the category screen as the game data draws them:
  // the framed cells that carry a category's label, top to bottom.
  static std::vector<Box> CategoryCells() {
    std::vector<Box> cells;
    std::istringstream lines(ReadFile(std::string(ZEV_TEST_SOURCE_DIR) + "/resources/gamedata/GameData.table"));
    bool categories = false;
    Box framed;
    bool pending = false;
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("srf ", 0) == 0) categories = line.find("CatScrn.srf") != std::string::npos;
      if (!categories) continue;
      if (pending && line.rfind("label ", 0) == 0) cells.push_back(framed);
      int frame = 0, count = 0;
      pending = line.rfind("run ", 0) == 0 && line.find("pattern frame") != std::string::npos &&
                std::sscanf(line.c_str(), "run %d %d %d %d %d %d", &frame, &count, &framed.left, &framed.top,
                            &framed.right, &framed.bottom) == 6;
    }
    return cells;
  }
  // The face-off's other player, of the bot's "face-off A B".
  std::string OtherFaceOffPlayer(const std::string& pair) const {
    const std::string first = pair.substr(0, pair.find(' ')), second = pair.substr(pair.find(' ') + 1);
    return first == nick_ ? second : first;
  }
  // The room bot's transcript; what it logged after `head` on the first line
  // that has it ("round 1 " gives the acronym; with lastLine, on the last
  // line that has it); how often it logged `text`.
  std::string Bot() const { return ReadFile(tb_ + "/irc/bot.log"); }
  std::string BotAfter(const std::string& head, bool lastLine = false) const {
    const std::string text = Bot(), key = "zev_room_bot: " + head;
    const size_t at = lastLine ? text.rfind(key) : text.find(key);
    if (at == std::string::npos) return std::string();
    const size_t from = at + key.size();
    return text.substr(from, text.find('\n', from) - from);
  }
  int BotCount(const std::string& what) const {
    const std::string text = Bot();
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
  }
  // The phase's screen (its heading on it) saying "Time is up!" while the
  // bot's phase has more than a few seconds to run has closed too soon: the
  // person could not act in time. (The composition before it says so at its
  // own end, rightly, until the next screen comes.)
  static bool ClosedEarly(const std::vector<Word>& words, const std::vector<std::string>& heading,
                          std::chrono::steady_clock::time_point phaseStart, int phaseMs, std::string* why) {
    const int all = 1 << 20;
    if (!FindLine(words, heading, 0, 0, all, all) || !FindLine(words, {"Time", "is", "up"}, 0, 0, all, all)) return false;
    const auto into = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - phaseStart);
    if (into.count() > phaseMs - 3000) return false;
    *why = "the screen says \"Time is up!\" " + std::to_string(into.count()) + " ms into the bot's " +
           std::to_string(phaseMs) + " ms phase";
    return true;
  }

  // A round's acronym (`head` names it in the bot's transcript: "round 1 ",
  // "face-off round 2 "): once the answer entry asks for it, a phrase of
  // those letters typed and Enter; the bot hears exactly that phrase.
  void ComposeAndAnswer(const std::string& head, const std::string& shot, bool pauseFirst = false) {
    ASSERT_TRUE(WaitFor([&] { return !BotAfter(head).empty(); }, 90000)) << "no " << head << "\n" << Bot();
    const std::string acronym = BotAfter(head);
    const int votings = BotCount("_voting_round ");  // the votes begun before this round's
    std::string seen;  // what each look read
    ASSERT_TRUE(WaitFor([&] { return AnswerPromptShown(shot, gameLeft_, gameTop_, &seen); }, 30000))
        << head << acronym << ": no answer prompt: " << seen << "\n" << Bot();
    ASSERT_EQ(BotCount("_voting_round "), votings) << head << acronym << ": the answer prompt came after the round\n"
                                                    << Bot();
    if (pauseFirst) {
      ASSERT_NO_FATAL_FAILURE(PauseAndResume(shot));
    }
    const std::string phrase = PhraseOf(acronym);
    ASSERT_FALSE(phrase.empty()) << acronym;
    phrase_.clear();
    std::istringstream words(phrase);
    for (std::string word; words >> word;) phrase_.push_back(word);
    ASSERT_TRUE(x_.xdotool({"type", "--delay", "100", phrase}));
    ASSERT_TRUE(Keys({"Return"}));
    const std::string heard = "answer from " + nick_ + " " + "\"" + phrase + "\"";
    EXPECT_TRUE(WaitFor([&] { return Bot().find(heard) != std::string::npos; }, 15000))
        << "\"" << phrase << "\" for " << acronym << " never reached the bot as typed\n" << Bot();
    // The acronym as the tiles show it, read once the answer is in (the tiles
    // stay up, and the person's time to type is not spent on reading): their
    // dark letters on the light faces, read as capitals.
    std::string seenTiles;
    EXPECT_TRUE(WaitFor([&] { return TilesShow(shot + "_tiles", gameLeft_, gameTop_, acronym, &seenTiles); }, 10000))
        << head << ": the tiles read" << seenTiles << ", the bot's acronym is " << acronym;
  }
  // Esc while the round waits for the answer: the control panel over the
  // round, its Resume clicked, and the answer entry shows its caret again
  // (the keys go there; a person types where the caret blinks).
  void PauseAndResume(const std::string& shot) {
    ASSERT_TRUE(Keys({"Escape"}));
    std::vector<Word> panel = ShotShowing(shot + "_panel", "Resume", 15000);
    const Word* resume = Find(panel, "Resume");
    ASSERT_NE(resume, nullptr) << "no control panel: " << Text(panel);
    ASSERT_TRUE(ClickAt(resume->x + resume->width / 2, resume->y + resume->height / 2));
    EXPECT_TRUE(WaitFor([&] { return EntryCaretShown(); }, 5000))
        << "the answer entry shows no caret after Resume (screenshot " << shot << "_panel)";
  }
  // Whether the empty answer entry (the dark red box over the message line)
  // shows its yellow caret; it blinks, so the look is taken again and again.
  bool EntryCaretShown() const {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    if (!x_.screenshot(&pixels, &width, &height)) return false;
    int yellow = 0;
    for (int y = gameTop_ + 302; y < gameTop_ + 336 && y < height; ++y)
      for (int x = gameLeft_ + 44; x < gameLeft_ + 392 && x < width; ++x) {
        const uint32_t p = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
        yellow += (p >> 16 & 0xFF) > 200 && (p >> 8 & 0xFF) > 200 && (p & 0xFF) < 110;
      }
    return yellow >= 8;
  }
  // One look at the composition's message box in the game frame at (left,
  // top) on the screen: whether it asks for the answer (in the frame's lower
  // part, under the acronym's tiles); what it read added to `seen`.
  bool AnswerPromptShown(const std::string& shot, int left, int top, std::string* seen) {
    return PromptIn(Read(shot, {left, top + 240, 440, 240}), left, top, seen);
  }
  // The same on a shot of that game frame alone (FrameShot).
  static bool AnswerPromptShownOn(const std::string& png, int left, int top, std::string* seen) {
    return PromptIn(ReadFrom(png, {left, top + 240, 440, 240}, true, left, top), left, top, seen);
  }
  static bool PromptIn(const std::vector<Word>& composition, int left, int top, std::string* seen) {
    *seen += "[" + Text(composition) + "] ";
    return FindLine(composition, {"Type", "your", "answer"}, left, top + 240, left + 440, top + 480) != nullptr;
  }
  // A shot of the game frame at (left, top) on the screen alone, to `png`.
  bool FrameShot(const std::string& png, int left, int top) const {
    return zevtest::runProgram({"/usr/bin/import", "-display", x_.display(), "-window", "root", "-crop",
                                "640x480+" + std::to_string(left) + "+" + std::to_string(top), "+repage",
                                "png:" + png}) == 0;
  }
  // One look at the acronym's tiles in the game frame at (left, top): their
  // dark letters on the light faces, read as capitals at three sizes; whether
  // a reading is the acronym (the others added to `seen`).
  bool TilesShow(const std::string& shot, int left, int top, const std::string& acronym, std::string* seen) {
    for (const std::string& reading :
         ReadPickedIn(left, top, shot, {20, 120, 424, 96}, "(r<0.17&&abs(b-r)<0.05)?0:1", kCapitals, {100, 200, 300})) {
      std::string tiles;
      for (char c : reading)
        if (c >= 'A' && c <= 'Z') tiles += c;
      if (tiles == acronym) return true;
      *seen += " \"" + tiles + "\"";
    }
    return false;
  }
  // A phrase of the acronym's letters, a word from `list` (0 to 2: three
  // players' answers differ) for each.
  static std::string PhraseOf(const std::string& acronym, int list = 0) {
    static const char* const kWords[3][26] = {
        {"apples", "bold", "cats", "dance", "every", "fine", "great", "happy", "ideas", "jump", "kites", "lovely",
         "moons", "never", "over", "purple", "quiet", "red", "songs", "today", "under", "very", "wild", "xrays",
         "young", "zebras"},
        {"angry", "blue", "cows", "dream", "eagles", "funny", "green", "hills", "ink", "jolly", "kings", "lemons",
         "music", "nice", "olives", "pink", "queens", "rivers", "silver", "tall", "ugly", "vast", "windy",
         "xylophones", "yellow", "zany"},
        {"awful", "brown", "clouds", "dogs", "easy", "foxes", "golden", "huge", "icy", "jelly", "keen", "little",
         "mice", "nine", "old", "pears", "quick", "rain", "snow", "tiny", "umbrellas", "vivid", "warm", "xenons",
         "yaks", "zones"}};
    std::string phrase;
    for (char c : acronym)
      if (c >= 'A' && c <= 'Z') phrase += (phrase.empty() ? "" : " ") + std::string(kWords[list][c - 'A']);
    return phrase;
  }

  // The robots' phrases of the round `head` names: who, and the first two words.
  struct Phrase {
    std::string who, first, second;
  };
  std::vector<Phrase> RobotPhrases(const std::string& head) const { return RoundPhrases(head, "zr", ""); }
  // The phrases of that round from the players whose nicknames start with
  // `from` ("" for all), but `except`'s.
  std::vector<Phrase> RoundPhrases(const std::string& head, const std::string& from, const std::string& except) const {
    std::vector<Phrase> phrases;
    const std::string text = Bot();
    const size_t round = text.find("zev_room_bot: " + head);
    if (round == std::string::npos) return phrases;
    std::istringstream lines(text.substr(round));
    std::string line;
    std::getline(lines, line);  // the round's own line
    while (std::getline(lines, line)) {
      if (line.find("sent start_voting_round") != std::string::npos) break;
      const std::string answer = "zev_room_bot: answer from ";
      if (line.rfind(answer + from, 0) != 0) continue;
      const size_t quote = line.find('"');
      if (quote == std::string::npos) continue;
      const std::string who = line.substr(answer.size(), quote - 1 - answer.size());
      if (who == except) continue;
      std::istringstream words(line.substr(quote + 1));
      std::string first, second;
      words >> first >> second;
      phrases.push_back({who, Folded(first), Folded(second)});
    }
    return phrases;
  }
  // The first row of the screen, in the game frame at (left, top), that
  // shows one of the phrases: its first two words side by side on one line,
  // right of the vote buttons (the chat passing over the rows has words of
  // its own); null when none does.
  static const Phrase* RowShownIn(int left, int top, const std::vector<Word>& words, const std::vector<Phrase>& phrases,
                                  int buttonsRight, int* rowY) {
    for (const Word& w : words) {
      if (w.x < left + buttonsRight || w.x > left + 640) continue;
      for (const Phrase& p : phrases) {
        if (Folded(w.text) != p.first) continue;
        for (const Word& next : words)
          if (Folded(next.text) == p.second && next.x > w.x && next.x < w.x + w.width + 40 && std::abs(next.y - w.y) < 8) {
            *rowY = w.y + w.height / 2 - top;
            return &p;
          }
      }
    }
    return nullptr;
  }

  // The vote: everyone's phrases in rows, each with its vote button at its
  // left where the game data draws it; a click on the button of the row of
  // a robot's phrase of the round `head` names, read on the screen, and the
  // bot counts it.
  void VoteForARobot(const std::string& head, const std::string& shot) {
    ASSERT_TRUE(WaitFor([&] { return BotCount("sent start_voting_round") > votes_; }, 90000)) << Bot();
    const auto opened = std::chrono::steady_clock::now();
    ++votes_;
    const std::vector<Phrase> phrases = RobotPhrases(head);
    ASSERT_FALSE(phrases.empty()) << "no robot answered\n" << Bot();
    VoteByClick(shot, gameLeft_, gameTop_, nick_, phrases, opened);
  }
  // The voter `nick`, whose game frame is at (left, top) on the screen and
  // whose voting opened at `opened`, reads the rows until one shows one of
  // the phrases and clicks that row's vote button; the bot counts it once.
  void VoteByClick(const std::string& shot, int left, int top, const std::string& nick,
                   const std::vector<Phrase>& phrases, std::chrono::steady_clock::time_point opened) {
    const std::vector<Box> buttons = VoteButtons();
    ASSERT_GE(buttons.size(), 3u) << "the game data's vote buttons";
    // The rows' texts alone (right of the buttons, down to the last row) are
    // quick to read, so the looks follow the rows as they come in; each look's
    // time into the voting and what it read, for a failure's message.
    const std::vector<int> rows = {left + buttons[0].right, top + buttons[0].top, 400 - buttons[0].right,
                                   buttons.back().bottom - buttons[0].top};
    auto into = [&] {
      return std::to_string(
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - opened).count());
    };
    std::string votedFor, looks;
    int rowY = -1;
    WaitFor(
        [&] {
          const std::string at = into();
          const std::vector<Word> words = Read(shot, rows);
          looks += "[" + at + " ms: " + Text(words) + "] ";
          const Phrase* shown = RowShownIn(left, top, words, phrases, buttons[0].right, &rowY);
          if (shown) votedFor = shown->who;
          return shown != nullptr;
        },
        voteMs_);
    // A screen that said "Time is up!" early took the vote away from the person.
    auto closedEarly = [&] {
      std::string early;
      ClosedEarly(Read(shot + "_closed"), {"Voting", "Round"}, opened, voteMs_, &early);
      return early;
    };
    ASSERT_FALSE(votedFor.empty()) << nick << " read none of the phrases in the rows: " << looks << closedEarly() << "\n" << Bot();
    // The button beside the row: the one whose middle is nearest the phrase's line.
    size_t row = 0;
    auto middle = [](const Box& b) { return (b.top + b.bottom) / 2; };
    for (size_t b = 1; b < buttons.size(); ++b)
      if (std::abs(middle(buttons[b]) - rowY) < std::abs(middle(buttons[row]) - rowY)) row = b;
    ASSERT_LT(std::abs(middle(buttons[row]) - rowY), 20) << "no vote button beside the phrase's line at " << rowY;
    const Box& button = buttons[row];
    // The rows come in one after another and the countdown's lead-in follows
    // them, so on a busy machine the rows can be up seconds before the screen
    // takes votes: as a person would, the click comes again when nothing
    // happened in two seconds, until the voting closes.
    const std::string vote = "vote from " + nick + " for " + votedFor + "\n";
    const int before = BotCount(vote);  // the same choice in an earlier round
    const int scoresBefore = BotCount("sent start_scores");
    const auto rowsSeen = std::chrono::steady_clock::now();
    const std::string rowsSeenAt = into();
    bool counted = false;
    while (!counted && BotCount("sent start_scores") == scoresBefore &&
           std::chrono::steady_clock::now() - rowsSeen < std::chrono::milliseconds(voteMs_)) {
      ASSERT_TRUE(ClickAt(left + (button.left + button.right) / 2, top + middle(button)));
      counted = WaitFor([&] { return BotCount(vote) > before; }, 2000);
    }
    EXPECT_TRUE(counted) << nick << "'s clicks on row " << row << " for " << votedFor << " from " << rowsSeenAt
                         << " ms into the voting: " << looks << closedEarly() << "\n" << Bot();
    EXPECT_EQ(BotCount(vote), before + 1) << "one vote for " << nick << "'s clicks";
    Read(shot + "_voted");
  }

  // The category screen asks the chooser: a click on the first offered
  // category's cell, and the bot takes the choice from the person.
  void ChooseACategory() { ChooseACategoryIn(gameLeft_, gameTop_, nick_, "categories"); }
  // The same for the chooser `nick` whose game frame is at (left, top) on
  // the screen; the screenshots named after `shot`.
  void ChooseACategoryIn(int left, int top, const std::string& nick, const std::string& shot) {
    const auto opened = std::chrono::steady_clock::now();
    const std::vector<Box> cells = CategoryCells();
    ASSERT_GE(cells.size(), 3u) << "the game data's category cells";
    const Box& cell = cells[0];
    // The category panel alone is read (its heading, the first category's
    // label, the line under the buttons): a look at the whole screen takes
    // seconds of the chooser's few.
    auto labelled = [&](const std::vector<Word>& words) {
      for (const Word& w : words)
        if (w.x >= left + cell.left && w.x + w.width <= left + cell.right && w.y >= top + cell.top &&
            w.y + w.height <= top + cell.bottom && Folded(w.text).size() > 2)
          return true;
      return false;
    };
    std::vector<Word> words;
    std::string early;
    ASSERT_TRUE(WaitFor(
        [&] {
          words = Read(shot, {left + 60, top, 310, 440});
          return ClosedEarly(words, {"Category"}, opened, categoryMs_, &early) ||
                 (Find(words, "Category") != nullptr && labelled(words));
        },
        15000))
        << "no category screen: " << Text(words);
    EXPECT_TRUE(early.empty()) << "the category choice closed before the person could choose: " << early;
    const long readMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - opened).count();
    ASSERT_TRUE(ClickAt(left + (cell.left + cell.right) / 2, top + (cell.top + cell.bottom) / 2));
    const std::vector<Word> clicked = Read(shot + "_clicked");
    EXPECT_TRUE(WaitFor([&] { return !BotAfter("category ").empty(); }, 10000))
        << "the click " << readMs << " ms after the bot's start was lost; the screen then: " << Text(clicked) << "\n"
        << Bot();
    const std::string choice = BotAfter("category ");
    EXPECT_NE(choice.find(" from " + nick), std::string::npos) << choice;
    Read(shot + "_chosen");
  }
  // make run started on the testbed, and the person in a room at the
  // first round: the login typed into the Login dialog's window, the
  // splash and the sponsor's movie left to end by themselves, the room
  // chooser's keys and Enter, Space on the instructions; the person's
  // nickname and the game frame's place on the screen.
  void JoinARoom(const Testbed& testbed) {
    StartMakeRun(testbed);
    ASSERT_GT(run_, 0);
    // The Login dialog is a window with the keyboard: the member types into it.
    ASSERT_TRUE(Logged("Dialog 133 is open in a window.")) << ReadFile(out_) << Log();
    ASSERT_FALSE(x_.waitForVisibleWindow("Login to start game", 30000).empty()) << Log();
    ASSERT_TRUE(x_.waitForFocusedWindow("Login to start game", 30000)) << Log();
    Read("login");
    ASSERT_TRUE(x_.xdotool({"type", "--delay", "120", std::string(kMember) + "\tzevplay"}));
    ASSERT_TRUE(Keys({"Return"}));
    ASSERT_TRUE(Logged("The main window is shown.")) << Log() << ReadFile(out_);

    // The splash and the sponsor's movie play to their ends on the wall clock,
    // without a key: a sound device that never plays would hold them for good.
    Read("splash");
    EXPECT_TRUE(Logged("splash.swf has ended.", 30000)) << Log();
    ASSERT_TRUE(Logged("The display is enabled.", 30000)) << Log();
    EXPECT_EQ(Log().find("Esc ends the splash movie."), std::string::npos);

    // The room chooser offers both kinds of game: the member (born 1980) is an adult.
    std::vector<Word> chooser = ShotShowing("room_chooser", "Clean");
    ASSERT_NE(Find(chooser, "Clean"), nullptr) << Text(chooser) << Log();
    EXPECT_NE(Find(chooser, "Language"), nullptr) << "only the clean kind offered: " << Text(chooser);

    // The chooser's keys, pressed at a person's pace: K the clean kind, L the
    // room list, Enter on to it.
    ASSERT_TRUE(Keys({"k", "l", "Return"}));
    std::vector<Word> rooms = ShotShowing("room_list", "Players");
    ASSERT_NE(Find(rooms, "Players"), nullptr) << "no room list: " << Text(rooms);
    // Enter takes the room the list shows chosen.
    ASSERT_TRUE(Keys({"Return"}));
    std::vector<Word> instructions = ShotShowing("instructions", "spacebar");
    ASSERT_NE(Find(instructions, "spacebar"), nullptr) << Text(instructions);
    EXPECT_TRUE(WaitFor([&] { return Bot().find(" in #room") != std::string::npos; }, 20000)) << Bot();
    // Space skips the instructions: their card goes.
    ASSERT_TRUE(Keys({"space"}));
    EXPECT_TRUE(WaitFor([&] { return Find(Read("after_space"), "spacebar") == nullptr; }, 20000));

    ASSERT_TRUE(WaitFor([&] { return !BotAfter("playing ").empty(); }, 60000)) << Bot();
    nick_ = BotAfter("playing ");
    ASSERT_TRUE(FindGameFrame(&gameLeft_, &gameTop_));
  }

  // One row of a round's results as the bot counted them: the answer, the
  // name its writer has on the rows, and its votes (-1 where the transcript
  // gives none).
  struct ResultRow {
    std::string answer, name;
    int votes = -1;
  };
  // The name the game shows for a nickname of the room: the member's own,
  // a robot's without its "zr".
  std::string NameOf(const std::string& nick) const {
    if (nick == nick_) return kMember;
    return nick.rfind("zr", 0) == 0 ? nick.substr(2) : nick;
  }
  // The rows the round `head` names ("round 1 ") is to show with its
  // results, from the bot's transcript: every answer of the round, with its
  // writer and the votes the bot sent for it with the scores.
  std::vector<ResultRow> RoundResults(const std::string& head) const {
    std::vector<ResultRow> rows;
    std::vector<std::string> nicks;
    const std::string text = Bot(), scores = "zev_room_bot: scores of " + head.substr(0, head.size() - 1);
    const size_t round = text.find("zev_room_bot: " + head);
    if (round == std::string::npos) return rows;
    std::istringstream lines(text.substr(round));
    std::string line;
    std::getline(lines, line);  // the round's own line
    bool voting = false, scored = false;
    const std::string answer = "zev_room_bot: answer from ", count = "zev_room_bot: sent list_item vote_count ";
    while (std::getline(lines, line)) {
      if (line.rfind("zev_room_bot: sent start_voting_round ", 0) == 0) voting = true;
      if (line == scores) {
        scored = true;
      } else if (!voting && line.rfind(answer, 0) == 0 && line.size() > answer.size() && line.back() == '"') {
        // A later answer from the same player takes the place of the first.
        const size_t quote = line.find('"');
        const std::string nick = line.substr(answer.size(), quote - 1 - answer.size());
        const size_t at = std::find(nicks.begin(), nicks.end(), nick) - nicks.begin();
        if (at == nicks.size()) nicks.push_back(nick), rows.emplace_back();
        rows[at] = {line.substr(quote + 1, line.size() - quote - 2), NameOf(nick)};
      } else if (scored && line.rfind(count, 0) == 0) {
        std::istringstream words(line.substr(count.size()));
        int index = 0, votes = 0;
        std::string nick;
        if (words >> index >> nick >> votes)
          for (size_t i = 0; i < nicks.size(); ++i)
            if (nicks[i] == nick) rows[i].votes = votes;
      } else if (scored && line.rfind("zev_room_bot: sent start_", 0) == 0 &&
                 line.rfind("zev_room_bot: sent start_scores ", 0) != 0) {
        break;  // the next screen's
      }
    }
    return rows;
  }
  // Where in the bot's transcript `text` it sent the scores of the round
  // `head` names ("round 1 "): its vote counts, then its start_scores; npos
  // before.
  static size_t ScoresSentAt(const std::string& text, const std::string& head) {
    const size_t scores = text.find("zev_room_bot: scores of " + head.substr(0, head.size() - 1) + "\n");
    return scores == std::string::npos ? scores : text.find("zev_room_bot: sent start_scores ", scores);
  }
  // Whether the bot has sent the next screen after the scores of the round
  // `head` names.
  bool NextScreenSent(const std::string& head) const {
    const std::string text = Bot();
    const size_t own = ScoresSentAt(text, head);
    return own != std::string::npos && text.find("zev_room_bot: sent start_", own + 1) != std::string::npos;
  }
  // The rows of `expected` a reading of the results rows lacks: each the
  // answer's words, then its writer's name and its votes, on one line.
  // How many of them had their answer read alone, in `answersAlone`.
  static std::vector<std::string> RowsMissing(const std::string& reading, const std::vector<ResultRow>& expected,
                                              int* answersAlone = nullptr) {
    std::vector<std::string> missing;
    if (answersAlone) *answersAlone = 0;
    auto read = [&](const std::vector<std::string>& words) {
      std::istringstream lines(reading);
      for (std::string line; std::getline(lines, line);)
        if (HasWordsInOrder(line, words)) return true;
      return false;
    };
    for (const ResultRow& row : expected) {
      std::vector<std::string> words;
      std::istringstream answer(row.answer);
      for (std::string word; answer >> word;) words.push_back(word);
      const bool alone = read(words);
      words.push_back(row.name);
      if (row.votes >= 0) words.push_back(std::to_string(row.votes));
      if (read(words)) continue;
      if (alone && answersAlone) ++*answersAlone;
      const std::string votes = row.votes == 1 ? " with 1 vote" : " with " + std::to_string(row.votes) + " votes";
      missing.push_back("\"" + row.answer + "\" by " + row.name + (row.votes >= 0 ? votes : "") +
                        (alone ? " (its answer read alone)" : ""));
    }
    return missing;
  }

  // A hash of the pixels in a box of the game frame (left, top, width,
  // height) on a screenshot: the same for the same picture there.
  uint64_t StripHash(const std::string& png, const std::vector<int>& box) const {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    uint64_t hash = 1469598103934665603ull;
    if (!plat::loadPng(png, &pixels, &width, &height)) return 0;
    for (int y = std::max(0, gameTop_ + box[1]); y < gameTop_ + box[1] + box[3] && y < height; ++y)
      for (int x = std::max(0, gameLeft_ + box[0]); x < gameLeft_ + box[0] + box[2] && x < width; ++x)
        hash = (hash ^ pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]) *
               1099511628211ull;
    return hash;
  }

  // The results of the round `head` names ("round 1 "), read as a person
  // reads them off the voting rows once the bot has sent the scores: each
  // answer with its writer's name and its votes, as the bot counted them.
  // The rows hold the results a few seconds only, and a look (a screenshot
  // read by tesseract) takes about as long on a busy machine: the screen is
  // shot in a tight loop until the bot's next screen has come, while the
  // shots are read one after another beside it, the rows alone and each
  // picture once. The first shot that shows every row whole is kept under
  // `shot`.
  void ReadTheResults(const std::string& head, const std::string& shot) {
    using Clock = std::chrono::steady_clock;
    const std::string round = head.substr(0, head.size() - 1);
    auto sent = [&] { return ScoresSentAt(Bot(), head) != std::string::npos; };
    const bool scoredBefore = sent();
    ASSERT_TRUE(WaitFor(sent, 60000)) << Bot();
    const auto scored = Clock::now();
    auto since = [&] {
      return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - scored).count());
    };
    const std::vector<ResultRow> expected = RoundResults(head);
    ASSERT_FALSE(expected.empty()) << "no answers in " << round << "\n" << Bot();
    for (const ResultRow& row : expected)
      ASSERT_GE(row.votes, 0) << "the bot sent no votes for \"" << row.answer << "\" by " << row.name << "\n" << Bot();
    const std::vector<Box> buttons = VoteButtons();
    ASSERT_GE(buttons.size(), expected.size());
    // The rows from the number buttons' left to the rows' right end (where
    // the votes stand).
    const Box& last = buttons[expected.size() - 1];
    const std::vector<int> strip = {buttons[0].left - 1, buttons[0].top - 1, 408 - buttons[0].left + 1,
                                    last.bottom - buttons[0].top + 2};

    struct Shot {
      std::string png;
      long ms = 0;
    };
    std::vector<Shot> shots;
    std::mutex taking;
    bool taken = false;
    // The reader: while the shots are taken, the newest one whenever its
    // rows differ from the last read (a slow reading skips the pictures in
    // between: the results stand for seconds); once they are all taken, the
    // ones not read yet in turn, until one shows the rows whole. Each at a
    // size tesseract reads most lines at, and at a second size when all but
    // a row were read. What the closest reading lacked, and that reading.
    std::atomic<size_t> found{SIZE_MAX};
    size_t readings = 0;
    std::vector<std::string> missing;
    std::string reading;
    int closest = -1;  // rows read whole twice, answers read alone once
    std::thread reader([&] {
      std::vector<bool> looked;
      uint64_t previous = 0;
      while (found == SIZE_MAX) {
        size_t i = SIZE_MAX;
        Shot next;
        bool all = false;
        {
          std::lock_guard<std::mutex> hold(taking);
          all = taken;
          looked.resize(shots.size());
          if (!all && !shots.empty() && !looked.back()) i = shots.size() - 1;
          for (size_t k = 0; all && i == SIZE_MAX && k < shots.size(); ++k)
            if (!looked[k]) i = k;
          if (i != SIZE_MAX) next = shots[i], looked[i] = true;
        }
        if (i == SIZE_MAX) {
          if (all) break;
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
          continue;
        }
        const uint64_t hash = StripHash(next.png, strip);
        if (hash == previous) continue;
        previous = hash;
        for (int scale : {300, 400}) {
          const std::vector<std::string> read =
              ReadPickedFrom(next.png, gameLeft_, gameTop_, strip, "max(r,max(g,b))>0.55?0:1", false, {scale});
          const std::string text = read.empty() ? "" : read.front();
          int alone = 0;
          const std::vector<std::string> lacking = RowsMissing(text, expected, &alone);
          const int closeness = 2 * static_cast<int>(expected.size() - lacking.size()) + alone;
          ++readings;
          if (closeness > closest) closest = closeness, missing = lacking, reading = text;
          if (lacking.empty()) found = i;
          if (lacking.size() != 1) break;
        }
      }
    });
    // The shots, until a second after the bot's next screen once the rows
    // were read whole (they leave with it), else until more than two; for
    // good measure no longer than the scores' time and 15 s.
    const std::string folder = shots_ + "/" + shot + ".shots";
    fs::create_directories(folder);
    long nextMs = -1;
    for (size_t n = 0;
         since() < scoresMs_ + 15000 && (nextMs < 0 || since() < nextMs + (found == SIZE_MAX ? 2500 : 1000)); ++n) {
      const Shot s = {folder + "/" + std::to_string(n) + ".png", since()};
      if (zevtest::runProgram({"/usr/bin/import", "-display", x_.display(), "-window", "root", s.png}) == 0) {
        std::lock_guard<std::mutex> hold(taking);
        shots.push_back(s);
      }
      if (nextMs < 0 && NextScreenSent(head)) nextMs = since();
    }
    {
      std::lock_guard<std::mutex> hold(taking);
      taken = true;
    }
    reader.join();
    std::string lacks;
    for (const std::string& row : missing) lacks += "\n  " + row;
    const size_t first = found;
    ASSERT_NE(first, SIZE_MAX) << "the results of " << round << " were not whole on any of " << shots.size()
                               << " shots taken " << (shots.empty() ? 0 : shots.front().ms) << " to "
                               << (shots.empty() ? 0 : shots.back().ms) << " ms after the bot's scores"
                               << (scoredBefore ? " (sent before the look began)" : "")
                               << "; the next screen was sent at " << nextMs << " ms. The closest reading lacks:"
                               << lacks << "\nIt read:\n" << reading << "(the shots: " << folder << ")\n" << Bot();
    fs::copy_file(shots[first].png, shots_ + "/" + shot + ".png", fs::copy_options::overwrite_existing);
    // How long the same rows stood, for the test's output.
    const uint64_t whole = StripHash(shots[first].png, strip);
    size_t from = first, to = first;
    while (from > 0 && StripHash(shots[from - 1].png, strip) == whole) --from;
    while (to + 1 < shots.size() && StripHash(shots[to + 1].png, strip) == whole) ++to;
    std::printf("%s: the results stood whole from %ld to %ld ms after the bot's scores; the next screen sent at %ld ms"
                " (%zu shots, %zu readings)\n",
                round.c_str(), shots[from].ms, shots[to].ms, nextMs, shots.size(), readings);
    fs::remove_all(folder);
  }

  // Esc opens the control panel; its Exit leaves the game and the shell,
  // and make run ends with every testbed server.
  void LeaveThroughTheControlPanel() {
    ASSERT_TRUE(Keys({"Escape"}));
    std::vector<Word> panel = ShotShowing("control_panel", "Exit");
    const Word* exit = Find(panel, "Exit");
    ASSERT_NE(exit, nullptr) << Text(panel);
    EXPECT_NE(Find(panel, "Problem"), nullptr) << Text(panel);
    const std::vector<std::string> servers = Servers(tb_);
    ASSERT_TRUE(ClickAt(exit->x + exit->width / 2, exit->y + exit->height / 2));
    EXPECT_EQ(WaitForMakeRun(), 0) << ReadFile(out_) << Log();
    EXPECT_NE(Log().find("The shell shuts down."), std::string::npos) << Log();
    for (const std::string& pid : servers) EXPECT_FALSE(Alive(pid)) << "server " << pid << " still runs";
  }

  // A click of the left button at a screen point. No --sync on the move:
  // with the pointer already there (a click again on the same button) it
  // waits 15 s for a move that never comes. The server takes the move
  // before the click all the same.
  // One pointer for every player on the screen: a move and its click are
  // one, no other click between them.
  bool ClickAt(int x, int y) const {
    std::lock_guard<std::mutex> hold(pointer_);
    return x_.xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"});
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
    env["ZEV_ROOM_PACE"] = "quick,start-delay=" + std::to_string(startDelayMs_) + ",comp=40000,vote=" +
                           std::to_string(voteMs_) + ",scores=" + std::to_string(scoresMs_) +
                           ",category=" + std::to_string(categoryMs_) + ",faceoff-comp=30000,faceoff-vote=" +
                           std::to_string(faceOffVoteMs_) + ",final=10000";
    env["ZEV_ROOM_SEED"] = "41";
    for (const auto& [name, value] : roomEnvironment_) env[name] = value;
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
  // The person's nickname, the game frame's place on the screen, the
  // voting rounds met so far, and the room's times (as StartMakeRun sets them).
  std::string nick_;
  std::vector<std::string> phrase_;  // the words of the last answer typed
  int gameLeft_ = 0, gameTop_ = 0, votes_ = 0;
  int voteMs_ = 25000, scoresMs_ = 8000, categoryMs_ = 15000, startDelayMs_ = 15000, faceOffVoteMs_ = 10000;
  // More of the room's settings for make run (ZEV_ROOM_ROBOTS ...).
  std::map<std::string, std::string> roomEnvironment_;
  // The Xvfb's screen, as SetUp starts it.
  int screenWidth_ = 1024, screenHeight_ = 768;
  mutable std::mutex pointer_;
};

}  // namespace shell_person
