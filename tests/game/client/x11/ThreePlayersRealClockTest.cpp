// A whole game as three people play it: three game programs at once
// (zev_game_host --window, each with its own local address and so its own
// nickname), their real SDL windows side by side on one Xvfb (started and
// stopped here by its id), the wall clock, against the testbed's room bot
// on a shortened pace. Everything the players do goes through xdotool: a
// chat line typed while the room waits, each answer typed into the
// composition entry, each vote a click on the row of the answer chosen,
// the round's winner clicking the next category, the face-off players
// answering and a voter clicking a face-off vote button. What they see is
// read from screenshots with tesseract; what reached the bot from its
// transcript. Each action arrives exactly once, each chat line from another
// player shows once, and every composition round brings up its answer
// prompt on every screen, the three within two and a half seconds of each
// other. And one player alone with the room's robots, whose voting
// countdown must run to the bot's end of the voting; and one who enters a
// room through the chooser and leaves the instructions to close by
// themselves; and a face-off round whose scores come while its screen still
// comes up, whose name plates and scores a voter must still read. The
// screenshots stay in
// build/test/game_realclock_screens/<case>.<process id>/.
// Skipped when Xvfb, xdotool, import, tesseract or the SDL2 backend is
// missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "GameDataRuns.h"
#include "GameTestbed.h"
#include "IrcServerFixture.h"
#include "Programs.h"
#include "ShotTimeline.h"
#include "XServer.h"
#include "plat/display.h"

namespace {

using Clock = std::chrono::steady_clock;

// Where the game data table draws the controls clicked by position: the
// voting rows (row J's frame 44 + 5J, its number button 114 + 2J, each row
// as far below the one before as the second is below the first). Category
// buttons are clicked on their labels; the face-off's vote buttons where the
// table puts them (RunStrip).
struct VotingRows {
  zevtest::RunRect first, second, button;
  VotingRows() {
    zevtest::GameDataRun("VoteRnd.srf", 44, &first);
    zevtest::GameDataRun("VoteRnd.srf", 49, &second);
    zevtest::GameDataRun("VoteRnd.srf", 114, &button);
  }
  int Top(int row) const { return first.top + (second.top - first.top) * row; }
  int Height() const { return first.bottom - first.top; }
  int Middle(int row) const { return Top(row) + Height() / 2; }
  int Right() const { return first.right; }
  int ButtonX() const { return (button.left + button.right) / 2; }
  int ButtonRight() const { return button.right; }
};
const VotingRows& Rows() {
  static const VotingRows rows;
  return rows;
}
// The rows read for the players' phrases: the three players' and the house
// player's, with room for one more.
constexpr int kRowsRead = 5;
// Message lines, where the game writes what a player is to do: the
// composition's, below its answer box, and the face-off's, below its answers.
struct Strip {
  int left, top, right, bottom;
};
// The category buttons, as Srf\\CatScrn.srf of the game data places them.
struct Box {
  int left, top, right, bottom;
};
constexpr Box kCategoryButtons[] = {{95, 120, 340, 170}, {95, 180, 340, 230}, {95, 240, 340, 290}};
constexpr Strip kFaceOffMessage = {82, 340, 354, 380};
// The face-off results' heading.
constexpr Strip kResultsHeading = {86, 2, 354, 38};

// The message line `strip` of a screenshot reads `wanted` (lower case). Only
// that line is read: a look takes little time, and busy art around it does
// not hide it from tesseract.
bool LineShows(const std::string& path, const Strip& strip, const std::string& wanted) {
  const int kMessageLeft = strip.left, kMessageTop = strip.top, kMessageRight = strip.right,
            kMessageBottom = strip.bottom;
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  if (path.empty() || !plat::loadPng(path, &pixels, &w, &h) || w != 640 || h != 480) return false;
  const int cw = kMessageRight - kMessageLeft, ch = kMessageBottom - kMessageTop;
  std::vector<uint32_t> cut(static_cast<size_t>(cw) * ch);
  for (int y = 0; y < ch; ++y)
    for (int x = 0; x < cw; ++x)
      cut[static_cast<size_t>(y) * cw + x] = pixels[static_cast<size_t>(y + kMessageTop) * 640 + x + kMessageLeft];
  const std::string line = path + ".message.png";
  if (!plat::savePng(line, cut.data(), cw, ch, cw * 4)) return false;
  std::string text = zevtest::programOutput({"/usr/bin/tesseract", line, "stdout", "--psm", "7"});
  std::filesystem::remove(line);
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text.find(wanted) != std::string::npos;
}
// The rectangle of frame run `first` of an SRF file of the game data
// (resources/gamedata/GameData.table), inset a little: where its text is
// read. Empty when the table has no such run.
Strip RunStrip(const std::string& srf, int first) {
  zevtest::RunRect r;
  if (!zevtest::GameDataRun(srf, first, &r)) return {0, 0, 0, 0};
  return {r.left + 4, r.top + 4, r.right - 4, r.bottom - 4};
}
// The text in box `b` of a screenshot, read on the box cut out and made
// black on white by `look` (ImageMagick options); its letters (and digits
// with `digits`) alone, lower case.
std::string BoxText(const std::string& path, const Box& b, const std::vector<std::string>& look, bool digits) {
  const std::string crop = path + ".box.png";
  std::vector<std::string> convert = {"/usr/bin/convert", path, "-crop",
                                      std::to_string(b.right - b.left) + "x" + std::to_string(b.bottom - b.top) +
                                          "+" + std::to_string(b.left) + "+" + std::to_string(b.top),
                                      "+repage"};
  convert.insert(convert.end(), look.begin(), look.end());
  convert.push_back(crop);
  if (path.empty() || zevtest::runProgram(convert) != 0) return "";
  std::string text = zevtest::programOutput({"/usr/bin/tesseract", crop, "stdout", "--psm", "7"});
  std::filesystem::remove(crop);
  std::string out;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalpha(u) || (digits && std::isdigit(u))) out += static_cast<char>(std::tolower(u));
  }
  return out;
}
// The name on category button `n` of a screenshot ("" when none): its
// yellow letters alone, three times as large.
std::string CategoryShown(const std::string& path, int n) {
  return BoxText(path, kCategoryButtons[n], {"-fx", "(r>0.6&&g>0.6&&b<0.4)?0:1", "-resize", "300%"}, false);
}
// The composition's message line, where the table places it (CompTxt.srf, cel 2).
bool MessageShown(const std::string& path) {
  static const Strip message = RunStrip("CompTxt.srf", 31);
  return LineShows(path, message, "type your answer");
}
// The text in box `b`: light letters on a dark box, three times as large
// and with a margin.
std::string TextIn(const std::string& path, const Box& b) {
  return BoxText(path, b,
                 {"-colorspace", "gray", "-threshold", "45%", "-negate", "-resize", "300%", "-bordercolor", "white",
                  "-border", "30"},
                 true);
}
// The face-off round's name plates and score boxes, record 0's and record
// 1's, as the game data draws them (their text fields, a little inset).
constexpr Box kNamePlates[] = {{91, 140, 211, 168}, {225, 140, 345, 168}};
constexpr Box kScoreBoxes[] = {{18, 140, 78, 168}, {358, 140, 418, 168}};

// Sentences whose words start with the acronym's letters, one word list per
// player so that the three answers differ.
std::string answerFor(const std::string& acronym, int player) {
  static const char* const words[3][26] = {
      {"apples", "bold", "cats", "dance", "every", "fine", "great", "happy", "ideas", "jump", "kites", "lovely",
       "moons", "never", "over", "purple", "quiet", "red", "songs", "today", "under", "very", "wild", "xrays",
       "young", "zebras"},
      {"angry", "blue", "cows", "dream", "eagles", "funny", "green", "hills", "ink", "jolly", "kings", "lemons",
       "music", "nice", "olives", "pink", "queens", "rivers", "silver", "tall", "ugly", "vast", "windy", "xylophones",
       "yellow", "zany"},
      {"awful", "brown", "clouds", "dogs", "easy", "foxes", "golden", "huge", "icy", "jelly", "keen", "little",
       "mice", "nine", "old", "pears", "quick", "rain", "snow", "tiny", "umbrellas", "vivid", "warm", "xenons",
       "yaks", "zones"}};
  std::string text;
  for (char c : acronym) {
    if (c < 'A' || c > 'Z') continue;
    std::string word = words[player][c - 'A'];
    if (text.empty()) word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
    text += (text.empty() ? "" : " ") + word;
  }
  return text;
}

// The IRC nickname the game makes of a local IPv4 address.
std::string nickOf(int a, int b, int c, int d) {
  return "ip" + std::to_string((static_cast<uint32_t>(a) << 24) | (b << 16) | (c << 8) | d);
}

// Lower case, every run of blanks one space: how OCR'd text is compared.
std::string folded(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  return out;
}

int occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// A word tesseract read, with the centre of its box.
struct Word {
  std::string text;
  int x = 0, y = 0;
};

struct Player {
  std::string name, nick;
  int address = 0;  // the last byte of 10.20.30.x
  int left = 0, top = 0;
  SpawnedProcess host;
  std::string window;
  int shots = 0;
};

class ThreePlayersRealClock : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!zevtest::XServer::toolsPresent() || access("/usr/bin/tesseract", X_OK) != 0)
      GTEST_SKIP() << "Xvfb, xdotool, import or tesseract missing";
    // A folder of its own for each case and program: ctest runs them side
    // by side, each case alone and all of them in one program.
    screens = std::string(ZEV_TEST_BINARY_DIR) + "/game_realclock_screens/" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name() + "." + std::to_string(getpid());
    std::filesystem::remove_all(screens);
    std::filesystem::create_directories(screens);
  }

  // The screen of one player's window, kept under `label`; its path.
  std::string Shot(Player& p, const std::string& label) {
    char name[160];
    std::snprintf(name, sizeof name, "%s/%s-%03d-%s.png", screens.c_str(), p.name.c_str(), p.shots++, label.c_str());
    return ShotTo(p, name) ? name : "";
  }
  bool ShotTo(const Player& p, const std::string& path) {
    return zevtest::runProgram({"/usr/bin/import", "-display", x.display(), "-window", p.window, "png:" + path}) == 0;
  }
  // The words of a screenshot, with where they are.
  static std::vector<Word> Read(const std::string& path) {
    std::vector<Word> words;
    if (path.empty()) return words;
    // Sparse text: the game's words stand alone over busy art.
    std::istringstream tsv(zevtest::programOutput({"/usr/bin/tesseract", path, "stdout", "--psm", "11", "tsv"}));
    std::string line;
    while (std::getline(tsv, line)) {
      std::vector<std::string> cells;
      std::istringstream row(line);
      for (std::string cell; std::getline(row, cell, '\t');) cells.push_back(cell);
      if (cells.size() < 12 || cells[0] == "level" || folded(cells[11]).empty() || folded(cells[11]) == " ") continue;
      Word w;
      w.text = folded(cells[11]);
      w.x = std::atoi(cells[6].c_str()) + std::atoi(cells[8].c_str()) / 2;
      w.y = std::atoi(cells[7].c_str()) + std::atoi(cells[9].c_str()) / 2;
      words.push_back(w);
    }
    return words;
  }
  static std::string Text(const std::vector<Word>& words) {
    std::string all;
    for (const Word& w : words) all += w.text + " ";
    return all;
  }
  // Screenshot after screenshot until what the player sees holds `done`;
  // the last words read in `seen`.
  bool WaitForScreen(Player& p, const std::string& label, const std::function<bool(const std::vector<Word>&)>& done,
                     int ms, std::vector<Word>* seen = nullptr) {
    std::vector<Word> words;
    std::string last;
    const bool held = zevtest::waitUntil(
        [&] {
          // Only the last look is kept: the one that held, or the one that shows why not.
          if (!last.empty()) std::filesystem::remove(last);
          last = Shot(p, label);
          words = Read(last);
          return done(words);
        },
        ms);
    if (seen) *seen = words;
    return held;
  }
  bool WaitForText(Player& p, const std::string& label, const std::string& text, int ms) {
    const std::string wanted = folded(text);
    return WaitForScreen(
        p, label, [&](const std::vector<Word>& w) { return Text(w).find(wanted) != std::string::npos; }, ms);
  }
  bool WaitForLine(Player& p, const std::string& label, const Strip& strip, const std::string& wanted, int ms) {
    std::string last;
    return zevtest::waitUntil(
        [&] {
          if (!last.empty()) std::filesystem::remove(last);
          last = Shot(p, label);
          return LineShows(last, strip, wanted);
        },
        ms);
  }
  // One pointer for the three windows: a click is a move and a press that
  // no other player's click may come between.
  int Click(Player& p, int cx, int cy) {
    std::lock_guard<std::mutex> hold(pointer);
    return zevtest::runProgram({"/usr/bin/xdotool", "mousemove", "--window", p.window, std::to_string(cx),
                                std::to_string(cy), "click", "1"});
  }
  // Clicks, and clicks again after two seconds in which `arrived` did not
  // hold, four times at most; whether it held.
  bool ClickUntil(Player& p, int cx, int cy, const std::function<bool()>& arrived) {
    for (int attempt = 0; attempt < 4; ++attempt) {
      if (Click(p, cx, cy) != 0) return false;
      if (zevtest::waitUntil(arrived, 2000)) return true;
    }
    return false;
  }
  // Types a line into the player's window and presses Enter, as a person does.
  int TypeLine(Player& p, const std::string& text) {
    return zevtest::runProgram({"/usr/bin/xdotool", "windowfocus", "--sync", p.window, "type", "--delay", "25", text}) |
           zevtest::runProgram({"/usr/bin/xdotool", "windowfocus", "--sync", p.window, "key", "Return"});
  }
  bool BotSays(const std::string& text, int ms) {
    return zevtest::waitUntil([&] { return testbed->RoomBotLog().find(text) != std::string::npos; }, ms);
  }
  int BotCount(const std::string& text) { return GameTestbed::Count(testbed->RoomBotLog(), text); }
  // What the bot logged after `head` on the same line ("round 1 " -> the acronym).
  std::string BotLineAfter(const std::string& head) {
    const std::string log = testbed->RoomBotLog();
    const std::string key = "zev_room_bot: " + head;
    const size_t at = log.find(key);
    if (at == std::string::npos) return "";
    const size_t end = log.find('\n', at);
    return log.substr(at + key.size(), end == std::string::npos ? std::string::npos : end - at - key.size());
  }

  // The players in `who` watched for the answer prompt, a timeline of shots
  // each (ShotTimeline: a reading takes a second or more on a busy machine,
  // longer for one look than another, so the shots are taken at a steady
  // pace and read apart); the others' null.
  using Timelines = std::vector<std::unique_ptr<zevtest::ShotTimeline>>;
  Timelines WatchForPrompts(const std::vector<int>& who, const std::string& label) {
    Timelines timelines(players.size());
    for (int i : who) {
      Player& p = players[i];
      char stem[160];
      std::snprintf(stem, sizeof stem, "%s/%s-%03d-%s", screens.c_str(), p.name.c_str(), p.shots++, label.c_str());
      timelines[i] =
          std::make_unique<zevtest::ShotTimeline>(stem, [this, &p](const std::string& path) { return ShotTo(p, path); });
    }
    return timelines;
  }
  // Until every watched screen shows the prompt below the entry and the
  // countdown's digits, or 20 s; whether each did.
  std::vector<bool> WaitForPrompts(Timelines& timelines, const std::string& label) {
    const std::vector<bool> shown = zevtest::waitUntilShownOnEach(
        timelines, [](size_t, const std::string& path) { return MessageShown(path) && CountdownShows(path) >= 0; },
        20000);
    for (size_t i = 0; i < timelines.size(); ++i)
      if (timelines[i])
        std::printf("%s: %s %s in %d shots, the longest reading %ld ms\n", players[i].name.c_str(), label.c_str(),
                    shown[i] ? "prompt seen" : "no prompt", timelines[i]->Shots(), timelines[i]->LongestReadingMs());
    return shown;
  }
  // The room every player goes to at once: "Linked Room" on the second server.
  std::string RoomIni() {
    return "[Client]\r\nGotoGameRoom=1\r\n[GameRoom]\r\nServerName=127.0.0.1\r\nServerPort=" +
           std::to_string(testbed->Second().Port()) +
           "\r\nChannelName=room2\r\nZoroZizNickname=zbot2\r\nGameRoomName=Linked Room\r\n";
  }
  // Player i's game program in its window, at its place on the screen; it
  // goes straight to the room unless `chooses` (then the room chooser is up).
  void StartPlayer(int i, bool chooses = false) {
    static const char* const names[3] = {"Ann", "Bea", "Cal"};
    static const int places[3][2] = {{0, 0}, {640, 0}, {0, 512}};
    Player& p = players[i];
    p.name = names[i];
    p.address = 41 + i;
    p.nick = nickOf(10, 20, 30, p.address);
    p.left = places[i][0];
    p.top = places[i][1];
    const std::string folder = testbed->MakePlayerFolder(p.name, chooses ? "" : RoomIni());
    // A sound device that plays on the wall clock, as a sound card does.
    ASSERT_TRUE(p.host.Start({"/usr/bin/env", "ZEV_LOCAL_IPV4=10.20.30." + std::to_string(p.address), "ZEV_AUDIO=sdl",
                              "SDL_AUDIODRIVER=dummy", ZEV_GAME_HOST, "--library", folder + "/Zantor.so",
                              "--nickname", p.name, "--window"},
                             testbed->Folder() + "/" + p.name + ".log"));
    ASSERT_TRUE(zevtest::waitUntil(
        [&] {
          p.window = zevtest::programOutput(
              {"/usr/bin/xdotool", "search", "--onlyvisible", "--pid", std::to_string(p.host.Pid())});
          return !p.window.empty() && p.window.find('\n') == std::string::npos;
        },
        20000))
        << p.name << "'s window";
    ASSERT_EQ(zevtest::runProgram({"/usr/bin/xdotool", "windowmove", "--sync", p.window, std::to_string(p.left),
                                   std::to_string(p.top)}),
              0);
  }
  // One player alone with the room's robots, at the bot's pace `times`,
  // until the bot has the player playing.
  void StartAlone(const std::string& name, const std::vector<std::string>& times) {
    ASSERT_TRUE(x.start(1280, 1024));
    testbed = std::make_unique<GameTestbed>(name);
    testbed->SetRoomBotTimes(times);
    std::string error;
    ASSERT_TRUE(testbed->Start(false, &error)) << error;
    ASSERT_NO_FATAL_FAILURE(StartPlayer(0));
    ASSERT_TRUE(BotSays("playing " + players[0].nick, 60000)) << testbed->RoomBotLog();
  }
  // The number the countdown's digits show on a screenshot, or -1. The
  // digits are light on a dark body: black on white, three times as large.
  static int CountdownShows(const std::string& path) {
    if (path.empty()) return -1;
    const std::string digits = path + ".digits.png";
    if (zevtest::runProgram({"/usr/bin/convert", path, "-crop", "90x48+530+16", "+repage", "-colorspace", "gray",
                             "-threshold", "45%", "-negate", "-resize", "300%", digits}) != 0)
      return -1;
    const std::string text = zevtest::programOutput(
        {"/usr/bin/tesseract", digits, "stdout", "--psm", "7", "-c", "tessedit_char_whitelist=0123456789"});
    std::filesystem::remove(digits);
    int n = -1;
    return std::sscanf(text.c_str(), "%d", &n) == 1 && n >= 0 && n <= 99 ? n : -1;
  }
  // The phrases of the voting rows (0 up), each read on its own, cut out
  // and enlarged (letters and digits only).
  static std::vector<std::string> RowTexts(const std::string& path) {
    std::vector<std::string> rows;
    for (int row = 0; row < kRowsRead; ++row) {
      const int top = Rows().Top(row);
      rows.push_back(TextIn(path, {Rows().ButtonRight() + 2, top + 2, Rows().Right(), top + Rows().Height() - 2}));
    }
    return rows;
  }
  // The letters (put in, left out or changed) that make `a` into `b`.
  static size_t Edits(const std::string& a, const std::string& b) {
    std::vector<size_t> above(b.size() + 1), here(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) above[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
      here[0] = i;
      for (size_t j = 1; j <= b.size(); ++j)
        here[j] = std::min({above[j] + 1, here[j - 1] + 1, above[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      std::swap(above, here);
    }
    return above[b.size()];
  }
  // The row showing `answer`, or -1: the row whose reading is the fewest
  // letters from the answer's, a quarter of them at most (with `edits`
  // that number). Tesseract misreads a letter or two of the rows' small
  // print, the same on every look of the same row: "lernons" for "lemons",
  // "brovwyn" for "brown", "wloons" for "Moons" (its capital drawn white),
  // "moon" for "moons"; two answers may share their first words ("Tall Busy
  // Carry", "Tall Busy Cats"), and the nearer row is the answer's.
  static int RowShowing(const std::vector<std::string>& rows, const std::string& answer, size_t* edits = nullptr) {
    std::string letters;
    for (char c : folded(answer))
      if (std::isalnum(static_cast<unsigned char>(c))) letters += c;
    int best = -1;
    size_t fewest = letters.size() / 4 + 1;
    for (size_t row = 0; row < rows.size() && !letters.empty(); ++row) {
      const size_t n = Edits(rows[row], letters);
      if (n < fewest) best = static_cast<int>(row), fewest = n;
    }
    if (edits) *edits = fewest;
    return best;
  }

  // Player i votes with a click on the row of another player's answer that
  // it can read (rows the room's other panels cover cannot be chosen); the
  // bot hears the vote once.
  void VoteByClick(int i, const std::array<std::string, 3>& answer, int round) {
    int target = -1, row = -1;
    std::string read, last;
    // Each look's time since the answers were in, negative while the bot
    // had not yet begun the voting, and what it read: for a failure's message.
    const auto began = Clock::now();
    auto voting = [&] {
      const long since = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - began).count();
      return BotCount("sent start_voting_round") >= round ? since : -since;
    };
    std::string looks;
    const bool found = zevtest::waitUntil(
        [&] {
          if (!last.empty()) std::filesystem::remove(last);
          const long at = voting();
          last = Shot(players[i], "voting-" + std::to_string(round));
          const std::vector<std::string> rows = RowTexts(last);
          read.clear();
          for (const std::string& text : rows) read += text + " | ";
          looks += "[" + std::to_string(at) + " ms: " + read + "] ";
          // The other player's answer read nearest its row.
          size_t fewest = SIZE_MAX;
          for (int j = 0; j < 3; ++j) {
            size_t edits = 0;
            const int shown = j == i ? -1 : RowShowing(rows, answer[j], &edits);
            if (shown >= 0 && edits < fewest) target = j, row = shown, fewest = edits;
          }
          return target >= 0;
        },
        // The rest of the composition's time, then the voting screen's build-up.
        40000);
    EXPECT_TRUE(found) << players[i].name << " can read no other player's answer: " << looks;
    if (!found) return;
    const std::string vote = "vote from " + players[i].nick + " for " + players[target].nick;
    const int before = BotCount(vote);
    // The rows may be up before the voting opens: a player clicks again
    // when nothing happened.
    EXPECT_TRUE(ClickUntil(players[i], Rows().ButtonX(), Rows().Middle(row),
                           [&] { return BotCount(vote) > before; }))
        << players[i].name << "'s clicks on row " << row << " for " << players[target].name << ", round " << round;
    EXPECT_EQ(BotCount(vote), before + 1) << players[i].name << "'s vote, clicked once it could be";
  }

  zevtest::XServer x;
  std::mutex pointer;
  std::unique_ptr<GameTestbed> testbed;
  std::array<Player, 3> players;
  std::string screens;
};

// The whole game: the chat while the room waits, two rounds (each answered,
// voted on by clicks, the second's category chosen by a click), the three
// face-off rounds with a voter's click, and the final results for all.
// (The voters used to vote one after the other and the last found the
// voting over; the third face-off round never came up on a screen whose
// second round was still leaving when it started; a voter's face-off round
// came up under the pause's countdown, left on screen at "00".)
TEST_F(ThreePlayersRealClock, AWholeGameWithAFaceOff) {
  ASSERT_TRUE(x.start(1280, 1024));
  testbed = std::make_unique<GameTestbed>("three-players");
  // A pace a person can follow, shortened: time to read, type and click.
  // The voting screen comes up in the first half of the bot's voting (its
  // rows, one by one) and is open for the rest less the lead, some twelve
  // seconds: a look at the rows takes two or three. A face-off round's
  // screen takes some seven seconds to bring in its tiles, boxes and buttons.
  testbed->SetRoomBotTimes({"--rounds", "2", "--start-delay", "25000", "--comp", "25000", "--vote", "30000",
                            "--scores", "4000", "--category", "14000", "--faceoff-comp", "20000", "--faceoff-vote",
                            "30000", "--final", "6000"});
  std::string error;
  ASSERT_TRUE(testbed->Start(false, &error)) << error;
  for (int i = 0; i < 3; ++i) ASSERT_NO_FATAL_FAILURE(StartPlayer(i));
  for (Player& p : players) ASSERT_TRUE(BotSays("playing " + p.nick, 60000)) << testbed->RoomBotLog();

  // While the room waits, Ann says hello: the others see it once, she too.
  ASSERT_TRUE(WaitForText(players[0], "waiting", "waiting to start", 20000));
  ASSERT_EQ(TypeLine(players[0], "hello everyone"), 0);
  for (Player& p : players) {
    std::vector<Word> seen;
    EXPECT_TRUE(WaitForScreen(
        p, "hello", [](const std::vector<Word>& w) { return Text(w).find("hello everyone") != std::string::npos; },
        15000, &seen))
        << p.name << " never saw Ann's line";
    // The speaker's "<Ann>:" is read now as "ann>:", now as "ann +": the line's words are counted.
    EXPECT_EQ(occurrences(Text(seen), "hello everyone"), 1) << p.name << ": " << Text(seen);
  }

  for (int round = 1; round <= 2; ++round) {
    if (round == 2) {
      // The round's winner picks the next category by clicking one of the
      // offered names (the bot offers Food, Movies and Animals now).
      ASSERT_TRUE(BotSays("categories for ", 40000)) << testbed->RoomBotLog();
      const std::string chooser = BotLineAfter("categories for ");
      // The first name offered, as the bot sent it ("Food"), in the letters
      // a button's reading keeps.
      ASSERT_TRUE(BotSays("sent list_item category 0 ", 5000)) << testbed->RoomBotLog();
      std::string offered;
      for (char c : BotLineAfter("sent list_item category 0 ")) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalpha(u)) offered += static_cast<char>(std::tolower(u));
      }
      ASSERT_FALSE(offered.empty()) << testbed->RoomBotLog();
      for (Player& p : players) {
        if (p.nick != chooser) continue;
        // The first offered name, read on its button where the game data
        // draws it (yellow on purple: the yellow alone is read). Any other
        // reading is the voting's results still up in that place.
        std::string name, last;
        const bool shown = zevtest::waitUntil(
            [&] {
              if (!last.empty()) std::filesystem::remove(last);
              last = Shot(p, "categories");
              name = CategoryShown(last, 0);
              return name == offered;
            },
            20000);
        EXPECT_TRUE(shown) << p.name << " never sees \"" << offered << "\" on the first button, read " << name;
        if (!shown) break;
        const Box& button = kCategoryButtons[0];
        ASSERT_EQ(Click(p, (button.left + button.right) / 2, (button.top + button.bottom) / 2), 0);
        EXPECT_TRUE(zevtest::waitUntil([&] { return BotCount("zev_room_bot: category ") == 1; }, 5000))
            << "the click on \"" << name << "\" was lost";
        EXPECT_EQ(BotCount("category 0 from " + p.nick), 1) << "the first button chose the first name";
      }
    }
    const std::string head = "round " + std::to_string(round) + " ";
    ASSERT_TRUE(BotSays(head, 60000)) << testbed->RoomBotLog();
    const auto start = Clock::now();
    const std::string acronym = BotLineAfter(head);
    const std::string label = "composition-" + std::to_string(round);
    Timelines watched = WatchForPrompts({0, 1, 2}, label);
    const std::vector<bool> shown = WaitForPrompts(watched, label);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(shown[i]) << players[i].name << "'s entry never came, round " << round;
    std::array<std::string, 3> answer;
    // One keyboard for the three windows: they type in turn.
    for (int i = 0; i < 3; ++i) {
      answer[i] = answerFor(acronym, i);
      ASSERT_EQ(TypeLine(players[i], answer[i]), 0);
    }
    // When each prompt came up, told from the shots while the round goes on.
    std::vector<long> prompt;
    std::thread timing([&] { prompt = zevtest::firstShownOnEach(watched, shown, start); });
    for (int i = 0; i < 3; ++i)
      EXPECT_TRUE(zevtest::waitUntil([&] { return BotCount("answer from " + players[i].nick) == round; }, 10000))
          << players[i].name << "'s answer \"" << answer[i] << "\" in round " << round;
    // The three vote at once, as three people do (one after the other, the
    // last would find the voting over).
    std::vector<std::thread> voters;
    for (int i = 0; i < 3; ++i) voters.emplace_back([&, i] { VoteByClick(i, answer, round); });
    for (std::thread& t : voters) t.join();
    timing.join();
    // The window with the keyboard plays its sounds and its show waits for
    // each to be heard, a quarter of a second or more each (the mixer's
    // lead); the two in the background only time theirs: it is up to two
    // seconds later than theirs. Each moment is told from shots, which a
    // busy machine takes further apart: the bound takes in how far apart
    // they were. A person has most of the round to answer.
    const long bound = zevtest::spreadBoundMs(watched, prompt, 2000, 2500);
    std::printf("round %d: answer prompts %ld %ld %ld ms after the bot's start (allowed spread %ld ms)\n", round,
                prompt[0], prompt[1], prompt[2], bound);
    const auto [earliest, latest] = std::minmax_element(prompt.begin(), prompt.end());
    EXPECT_LE(*latest - *earliest, bound) << "round " << round << ": " << prompt[0] << " " << prompt[1] << " "
                                          << prompt[2] << " ms";
    EXPECT_LE(*latest, 13000) << "round " << round << " of 25 s";
  }

  // The face-off between the two best; every other real player votes.
  ASSERT_TRUE(BotSays("face-off ", 60000)) << testbed->RoomBotLog();
  std::string pair = BotLineAfter("face-off ");
  const std::string first = pair.substr(0, pair.find(' ')), second = pair.substr(pair.find(' ') + 1);
  std::vector<int> facing, voting;
  for (int i = 0; i < 3; ++i)
    (players[i].nick == first || players[i].nick == second ? facing : voting).push_back(i);
  ASSERT_FALSE(voting.empty()) << pair;
  for (int round = 1; round <= 3; ++round) {
    const std::string head = "face-off round " + std::to_string(round) + " ";
    ASSERT_TRUE(BotSays(head, 60000)) << testbed->RoomBotLog();
    const std::string acronym = BotLineAfter(head);
    const std::string label = "faceoff-" + std::to_string(round);
    Timelines watched = WatchForPrompts(facing, label);
    const std::vector<bool> shown = WaitForPrompts(watched, label);
    for (int i : facing) {
      EXPECT_TRUE(shown[i]) << players[i].name << "'s face-off entry never came, round " << round;
      ASSERT_EQ(TypeLine(players[i], answerFor(acronym, i)), 0);
    }
    for (int i : voting) {
      std::vector<Word> seen;
      EXPECT_TRUE(WaitForLine(players[i], "faceoff-vote-" + std::to_string(round), kFaceOffMessage, "choose your favorite",
                              30000))
          << players[i].name << " never had the face-off's vote, round " << round;
      const std::string vote = "vote from " + players[i].nick + " for ";
      const int before = BotCount(vote);
      // The vote button beside the first answer (frame 222 of the face-off's art).
      const Strip button = RunStrip("FaceOff.srf", 222);
      ASSERT_GT(button.right, button.left) << "the face-off's first vote button in the game data";
      EXPECT_TRUE(ClickUntil(players[i], (button.left + button.right) / 2, (button.top + button.bottom) / 2,
                             [&] { return BotCount(vote) > before; }))
          << players[i].name << "'s face-off vote, round " << round;
      EXPECT_EQ(BotCount(vote), before + 1) << players[i].name << "'s face-off vote, clicked once it could be";
    }
  }

  // Everyone reaches the final results.
  ASSERT_TRUE(BotSays("game over", 90000)) << testbed->RoomBotLog();
  // The heading, read on its own line: the busy table below it can hide it
  // from a look at the whole screen.
  for (Player& p : players)
    EXPECT_TRUE(WaitForLine(p, "results", kResultsHeading, "results", 10000)) << p.name;
  // Each action reached the bot once.
  for (int i : voting) EXPECT_EQ(BotCount("answer from " + players[i].nick), 2) << players[i].name;
  for (int i : facing) EXPECT_EQ(BotCount("answer from " + players[i].nick), 2 + 3) << players[i].name;
  EXPECT_LE(BotCount("zev_room_bot: category "), 1) << "one click, one choice";
  for (Player& p : players) p.host.Stop();
}

// The voting rows of a screen the whole game showed (round 2, "BLCB"), read
// as VoteByClick reads them: each player's answer is found on its row. (A
// voter used to need every word's first four letters exactly, and the
// misread "lernons" and "brovwyn" left Ann no other player's answer to
// vote for, look after look.)
TEST_F(ThreePlayersRealClock, EveryAnswerIsFoundOnItsVotingRow) {
  const std::string shot = std::string(ZEV_TEST_SOURCE_DIR) + "/tests/game/client/x11/screens/voting-four-rows.png";
  const std::vector<std::string> rows = RowTexts(shot);
  std::string read;
  for (const std::string& text : rows) read += text + " | ";
  const struct {
    int player, row;
  } cases[] = {{0, 3}, {1, 1}, {2, 2}};
  for (const auto& c : cases)
    EXPECT_EQ(RowShowing(rows, answerFor("BLCB", c.player)), c.row) << answerFor("BLCB", c.player) << " in " << read;
  EXPECT_EQ(RowShowing(rows, "Brave Lions Catch Birds"), -1) << "an answer no row shows, in " << read;
}

// One player and the room's robots, a vote of 30 s of which the bot gives 15
// as its phase: the phase is the last part of the round and ends with it, so
// the countdown on the screen counts down to the bot's end of the voting, and
// a vote clicked when it shows a few seconds left still counts. (It used to
// count the phase's 15 s from the moment the rows were up, and said "Time is
// up!" with a third of the bot's voting still to go.)
TEST_F(ThreePlayersRealClock, TheVotingCountdownRunsToTheEndOfTheBotsVoting) {
  constexpr int kVoteMs = 30000;
  ASSERT_NO_FATAL_FAILURE(StartAlone("round-clock", {"--rounds", "1", "--start-delay", "3000", "--comp", "12000",
                                                     "--vote", std::to_string(kVoteMs), "--scores", "3000", "--robots",
                                                     "3"}));
  Player& p = players[0];
  ASSERT_TRUE(BotSays("sent start_voting_round", 60000)) << testbed->RoomBotLog();
  const auto start = Clock::now();
  auto since = [&] { return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(); };
  // The countdown, looked at until it has counted down from ten seconds or
  // more (its lead-in counts up, and the last round's may still show 00) to
  // six or less.
  int shown = -1;
  long at = -1;
  bool running = false;
  std::string readings;
  std::string last;
  ASSERT_TRUE(zevtest::waitUntil(
      [&] {
        if (!last.empty()) std::filesystem::remove(last);
        last = Shot(p, "voting");
        const long when = since();
        shown = CountdownShows(last);
        readings += std::to_string(when) + ":" + std::to_string(shown) + " ";
        if (shown >= 10) running = true;
        if (!running || shown < 1 || shown > 6) return false;
        at = when;
        return true;
      },
      kVoteMs))
      << "the countdown never showed a few seconds left: " << readings;
  std::printf("the countdown after the bot's start of the voting (ms:seconds shown): %s\n", readings.c_str());
  // The voting ends 3 s before the bot's (the lead) and the last second
  // shows 1; a look takes up to a second more.
  EXPECT_GE(at + shown * 1000, kVoteMs - 3000 - 2500) << "the countdown runs out before the bot's voting: " << readings;
  EXPECT_LE(at + shown * 1000, kVoteMs + 1000) << readings;
  // A click on the first row's button now still reaches the bot.
  const std::string vote = "vote from " + p.nick + " for ";
  ASSERT_EQ(Click(p, Rows().ButtonX(), Rows().Middle(0)), 0);
  EXPECT_TRUE(zevtest::waitUntil([&] { return BotCount(vote) == 1; }, 3000))
      << "the vote clicked " << since() << " ms into the voting\n" << testbed->RoomBotLog();
  p.host.Stop();
}

// A player who enters a room for the first time and does not press the space
// bar: the host speaks the instructions to their end and they close by
// themselves, on the wall clock, and the player joins the game.
TEST_F(ThreePlayersRealClock, TheInstructionsCloseByThemselves) {
  ASSERT_TRUE(x.start(1280, 1024));
  testbed = std::make_unique<GameTestbed>("instructions");
  std::string error;
  ASSERT_TRUE(testbed->Start(false, &error)) << error;
  ASSERT_NO_FATAL_FAILURE(StartPlayer(0, true));
  Player& p = players[0];
  // The chooser, as a person clicks it: Continue takes the room it chooses
  // for the player. A person clicks again when nothing happened: the chooser
  // may take its first clicks while its buttons still come in.
  ASSERT_TRUE(WaitForText(p, "chooser", "Choose a Room", 30000));
  // The instructions' heading and the space bar's card, each read on its
  // own line where the game data draws it.
  Strip heading = RunStrip("Instruc2.srf", 1);
  const Strip card = RunStrip("Instruc2.srf", 43);
  heading.bottom = heading.top + 44;  // its first line, the heading's field
  ASSERT_GT(card.right, card.left) << "the space bar's card in the game data";
  bool entered = false;
  for (int attempt = 0; attempt < 4 && !entered; ++attempt) {
    ASSERT_EQ(Click(p, 540, 440), 0);
    entered = WaitForLine(p, "instructions", card, "spacebar", 8000);
  }
  ASSERT_TRUE(entered) << testbed->LobbyBotLog() << testbed->RoomBotLog();
  ASSERT_TRUE(LineShows(Shot(p, "instructions"), heading, "instructions"));
  const auto shown = Clock::now();
  // Some fifteen spoken lines of about two seconds each; no key is pressed.
  // Closed: two looks in a row read neither the heading nor the card.
  int gone = 0;
  std::string last;
  EXPECT_TRUE(zevtest::waitUntil(
      [&] {
        if (!last.empty()) std::filesystem::remove(last);
        last = Shot(p, "closed");
        const bool up = LineShows(last, heading, "instructions") || LineShows(last, card, "spacebar");
        gone = up ? 0 : gone + 1;
        return gone == 2;
      },
      90000))
      << "the instructions are still up";
  std::printf("the instructions closed after %lld ms\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - shown).count()));
  EXPECT_TRUE(zevtest::waitUntil(
      [&] {
        return (testbed->LobbyBotLog() + testbed->RoomBotLog()).find("playing " + p.nick) != std::string::npos;
      },
      30000))
      << testbed->LobbyBotLog() << testbed->RoomBotLog();
  p.host.Stop();
}

// A player votes by clicking a phrase they like, where they read it, not only
// on the small number box at the row's start: the whole row is the vote.
// (Only the number box took the click; a click on the phrase did nothing.)
TEST_F(ThreePlayersRealClock, AClickOnAPhraseIsAVoteForIt) {
  ASSERT_NO_FATAL_FAILURE(StartAlone("phrase-click", {"--rounds", "1", "--start-delay", "3000", "--comp", "12000",
                                                      "--vote", "30000", "--scores", "3000", "--robots", "3"}));
  Player& p = players[0];
  ASSERT_TRUE(BotSays("sent start_voting_round", 60000)) << testbed->RoomBotLog();
  // The robots' phrases, as the bot heard them.
  std::vector<std::pair<std::string, std::string>> phrases;
  std::istringstream log(testbed->RoomBotLog());
  for (std::string line; std::getline(log, line);) {
    const size_t from = line.find("answer from zr");
    const size_t quote = line.find('"');
    if (from == std::string::npos || quote == std::string::npos) continue;
    const std::string nick = line.substr(from + 12, line.find(' ', from + 12) - from - 12);
    phrases.emplace_back(nick, line.substr(quote + 1, line.rfind('"') - quote - 1));
  }
  ASSERT_FALSE(phrases.empty()) << testbed->RoomBotLog();
  // A robot's phrase, read on its row (each row read on its own).
  int row = -1;
  std::string votedFor, read, last;
  const bool found = zevtest::waitUntil(
      [&] {
        if (!last.empty()) std::filesystem::remove(last);
        last = Shot(p, "voting");
        const std::vector<std::string> rows = RowTexts(last);
        read.clear();
        for (const std::string& text : rows) read += text + " | ";
        for (const auto& [nick, phrase] : phrases)
          if ((row = RowShowing(rows, phrase)) >= 0) {
            votedFor = nick;
            return true;
          }
        return false;
      },
      30000);
  ASSERT_TRUE(found) << "no robot's phrase read on the rows: " << read;
  const std::string vote = "vote from " + p.nick + " for " + votedFor + "\n";
  // On the phrase, well right of the row's number box. The rows may be up
  // a moment before the voting opens: clicked again when nothing happened,
  // as a person would.
  const int x = Rows().ButtonRight() + 40, y = Rows().Middle(row);
  EXPECT_TRUE(ClickUntil(p, x, y, [&] { return BotCount(vote) > 0; }))
      << "the clicks on the phrase at (" << x << ", " << y << ") for " << votedFor << "\n"
      << testbed->RoomBotLog();
  EXPECT_EQ(BotCount(vote), 1) << testbed->RoomBotLog();
  p.host.Stop();
}

// A face-off round whose votes take less time than its screen takes to come
// up (its title, the tiles, the answer boxes, the buttons, the countdown and
// the name plates, each in turn): the bot's scores arrive while the screen
// still comes up. A voter then still sees the round: both players' names on
// their plates and their running scores in their boxes. (The vote counts used
// to be counted at once, which ended the screen's coming up: no name plates,
// no answers, only the two counts and scores.)
TEST_F(ThreePlayersRealClock, AFaceOffRoundWhoseScoresComeWhileItComesUpShowsItsPlayersAndScores) {
  // The seed makes the face-off one between two of the room's others.
  ASSERT_NO_FATAL_FAILURE(StartAlone("early-face-scores",
                                     {"--rounds", "1", "--start-delay", "3000", "--comp", "8000", "--vote", "8000",
                                      "--scores", "12000", "--faceoff-comp", "8000", "--faceoff-vote", "5000",
                                      "--robots", "3", "--seed", "41"}));
  Player& p = players[0];
  ASSERT_TRUE(BotSays("sent start_faceoff_wait ", 90000)) << testbed->RoomBotLog();
  ASSERT_EQ(BotLineAfter("face-off ").find(p.nick), std::string::npos)
      << "the seed no longer leaves the player out of the face-off: " << BotLineAfter("face-off ");
  // The two players' names, as the bot announced them: "Mabel" "Guest" ...
  std::array<std::string, 2> names;
  {
    std::istringstream quoted(BotLineAfter("sent start_faceoff_wait "));
    std::string word;
    quoted >> word;  // the time
    for (std::string& name : names) {
      quoted >> std::quoted(name);
      name = folded(name);
    }
  }
  ASSERT_TRUE(BotSays("sent start_face_scores ", 120000)) << testbed->RoomBotLog();
  const auto scored = Clock::now();
  ASSERT_TRUE(BotSays("sent end_list faceoff_score", 2000)) << testbed->RoomBotLog();
  // Each player's running score after the round, as the bot sent it.
  std::array<std::string, 2> totals;
  for (int i = 0; i < 2; ++i) {
    const std::string item = BotLineAfter("sent list_item faceoff_score " + std::to_string(i) + " ");
    totals[i] = item.substr(item.rfind(' ') + 1);
  }
  // Within the bot's twelve seconds of scores: the plates and the boxes.
  std::string seen, last;
  const bool shown = zevtest::waitUntil(
      [&] {
        if (!last.empty()) std::filesystem::remove(last);
        last = Shot(p, "faceoff-scores");
        std::array<std::string, 4> read = {TextIn(last, kNamePlates[0]), TextIn(last, kNamePlates[1]),
                                           TextIn(last, kScoreBoxes[0]), TextIn(last, kScoreBoxes[1])};
        seen = read[0] + " | " + read[1] + " | " + read[2] + " | " + read[3];
        return read[0] == names[0] && read[1] == names[1] && read[2] == totals[0] && read[3] == totals[1];
      },
      12000);
  EXPECT_TRUE(shown) << "wanted " << names[0] << " | " << names[1] << " | " << totals[0] << " | " << totals[1]
                     << ", read " << seen;
  std::printf("the plates and scores read %lld ms after the bot's scores: %s\n",
              static_cast<long long>(
                  std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - scored).count()),
              seen.c_str());
  p.host.Stop();
}

}  // namespace
