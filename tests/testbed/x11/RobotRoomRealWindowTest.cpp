// A person alone in a room of robots, in a real window: Zantor.so hosted in
// a window of its own Xvfb (SDL2 display backend) against the whole game
// testbed, whose "Linked Room" has three robot players. The person clicks
// into the room, skips the instructions with the space bar, types an answer
// to the first acronym; the voting screen, read back with tesseract, shows
// the robots' answers; a click on a robot's answer is the person's vote,
// which the bot counts; a robot votes for the person's answer. Everything
// is checked on screenshots and in the bot's transcript. Skipped when Xvfb,
// xdotool, import, tesseract or the SDL2 backend is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "GameDataRuns.h"
#include "GameTestbed.h"
#include "Programs.h"
#include "XServer.h"
#include "game/core/ClientDLL.h"
#include "plat/display.h"
#include "plat/messages.h"
#include "plat/module.h"
#include "plat/queue.h"
#include "plat/window.h"

namespace {

const char* queryValue(const char* name) { return std::string(name) == "age" ? "30" : "77"; }
uint32_t transformValue(uint32_t value) { return value; }

// Pumps this thread's messages until `done`, on the wall clock.
bool pump(const std::function<bool()>& done, int ms) {
  return zevtest::waitUntil(
      [&] {
        plat::MSG msg;
        while (plat::peekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) plat::dispatchMessage(&msg);
        return done();
      },
      ms);
}

// xdotool on the game's window: a click at (x, y), or keys and text.
int onWindow(const std::vector<std::string>& command) {
  std::vector<std::string> args = {"/usr/bin/xdotool", "search", "--onlyvisible", "--name", "RobotRoom"};
  args.insert(args.end(), command.begin(), command.end());
  return zevtest::runProgram(args);
}
int click(int x, int y) {
  return onWindow({"mousemove", "--window", "%1", std::to_string(x), std::to_string(y), "click", "1"});
}

// A word of the transcript's line after `head`, up to the line's end.
std::string after(const std::string& log, const std::string& head) {
  const size_t at = log.find(head);
  if (at == std::string::npos) return "";
  const size_t end = log.find('\n', at);
  return log.substr(at + head.size(), end == std::string::npos ? std::string::npos : end - at - head.size());
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

struct SeenWord {
  std::string text;
  int x, y;
};
// The words tesseract reads in [left, left + width) x [top, top + height) of
// a screenshot, grey and three times the size (smoothed: blocky letters are
// misread), read as a block and as scattered words; lower case, each with
// its box's middle on the screen.
std::vector<SeenWord> readWords(const std::string& png, int left, int top, int width, int height) {
  constexpr int kScale = 3;
  const std::string big = png + "." + std::to_string(left) + "-" + std::to_string(top) + ".png";
  zevtest::runProgram({"/usr/bin/convert", png, "-crop",
                       std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(left) + "+" +
                           std::to_string(top),
                       "+repage", "-resize", "300%", "-colorspace", "Gray", big});
  std::vector<SeenWord> words;
  for (const char* mode : {"6", "11"}) {
    std::istringstream tsv(zevtest::programOutput({"/usr/bin/tesseract", big, "-", "--psm", mode, "tsv"}));
    std::string line;
    std::getline(tsv, line);  // the heading
    while (std::getline(tsv, line)) {
      std::vector<std::string> f;
      std::istringstream fields(line);
      for (std::string field; std::getline(fields, field, '\t');) f.push_back(field);
      if (f.size() < 12 || f[11].empty()) continue;
      words.push_back({lower(f[11]), left + (std::stoi(f[6]) + std::stoi(f[8]) / 2) / kScale,
                       top + (std::stoi(f[7]) + std::stoi(f[9]) / 2) / kScale});
    }
  }
  return words;
}

// The voting list's rows (left of the score board, above the round's
// heading).
std::vector<SeenWord> readVotingList(const std::string& png) { return readWords(png, 20, 36, 420, 110); }

// A word read is `want` when its letters are: a robot's "Good" is not the
// person's "Goodle", whose row takes no vote from the person.
bool sameWord(const std::string& read, const std::string& want) {
  auto letters = [](const std::string& word) {
    std::string out;
    for (char c : word)
      if (std::isalpha(static_cast<unsigned char>(c))) out += c;
    return out;
  };
  return !want.empty() && letters(read) == letters(want);
}

// Every word of `phrase` (lower case) is read in that part of the screen.
bool reads(const std::string& png, int left, int top, int width, int height, const std::string& phrase) {
  const std::vector<SeenWord> words = readWords(png, left, top, width, height);
  std::istringstream in(phrase);
  for (std::string want; in >> want;)
    if (std::none_of(words.begin(), words.end(), [&](const SeenWord& w) { return w.text.find(want) != std::string::npos; }))
      return false;
  return true;
}

// A pixel of a screenshot of the 640 x 480 screen; 0xFF000000 when unreadable.
uint32_t pixelAt(const std::string& png, int x, int y) {
  std::vector<uint32_t> p;
  int w = 0, h = 0;
  if (!plat::loadPng(png, &p, &w, &h) || w != 640 || h != 480) return 0xFF000000u;
  return p[static_cast<size_t>(y) * 640 + x] & 0xFFFFFF;
}


TEST(TestbedRobotsRealWindow, APersonsAnswerCompetesWithTheRobotsOnTheVotingScreen) {
  if (!zevtest::XServer::toolsPresent() || !std::filesystem::exists("/usr/bin/tesseract"))
    GTEST_SKIP() << "Xvfb, xdotool, import or tesseract missing";
  zevtest::XServer x;
  ASSERT_TRUE(x.start());
  setenv("ZEV_DISPLAY", "sdl", 1);
  if (std::string(plat::activeDisplayBackend().name()) != "sdl") GTEST_SKIP() << "built without the SDL2 backend";

  GameTestbed testbed("robot-room");
  // Time to type and to vote; three robots; a seed whose robots like the
  // person's answer.
  testbed.SetRoomBotTimes({"--robots", "3", "--seed", "39", "--rounds", "1", "--start-delay", "1000", "--comp",
                           "25000", "--vote", "40000", "--scores", "8000"});
  std::string error;
  ASSERT_TRUE(testbed.Start(false, &error)) << error;

  plat::WindowClass wc;
  wc.className = "RobotRoomHost";
  wc.windowProc = &plat::defWindowProc;
  ASSERT_NE(plat::registerClass(wc), 0);
  plat::HWND host = plat::createWindow(0, "RobotRoomHost", "RobotRoom", plat::WS_POPUP | plat::WS_VISIBLE, 0, 0, 640,
                                       480, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(host, nullptr);
  std::string loadError;
  plat::HMODULE module = plat::loadModule(testbed.LibraryPath(), &loadError);
  ASSERT_NE(module, nullptr) << loadError;
  auto start = reinterpret_cast<ClientDLLstartProc>(plat::getProcAddress(module, "ClientDLLstart"));
  auto stop = reinterpret_cast<ClientDLLstopProc>(plat::getProcAddress(module, "ClientDLLstop"));
  ASSERT_NE(start(module, host, 0, 0, 640, 480, "cert", 4, "Xavier", &transformValue, &queryValue), 0);
  const std::string shots = testbed.Folder();
  auto shot = [&](const std::string& name) {
    const std::string path = shots + "/" + name + ".png";
    zevtest::runProgram({"/usr/bin/import", "-display", x.display(), "-window", "root", "png:" + path});
    return path;
  };
  ASSERT_TRUE(pump([&] { return testbed.LobbyBotLog().find("in #lobby") != std::string::npos; }, 30000));
  // The options once the lobby's list is in: "Let Me Choose a Room" and
  // Continue read on the screen. A person clicks the words.
  ASSERT_TRUE(pump(
      [&] {
        const std::string path = shot("options");
        return reads(path, 205, 180, 250, 34, "let choose room") && reads(path, 476, 424, 128, 34, "continue");
      },
      30000))
      << "the options";
  ASSERT_EQ(click(330, 198), 0);
  // Its radio mark, at the left of its button, now looks as the checked
  // "Keep It Clean"'s (in the title panel) does.
  ASSERT_TRUE(pump([&] { const std::string path = shot("let-me-choose");
                         return pixelAt(path, 195, 190) == pixelAt(path, 306, 46); },
                   15000));
  ASSERT_EQ(click(540, 441), 0);
  // The room list: its first row chosen; then "Linked Room", read in the
  // list, is clicked in its third column. A chosen row's left edge in that
  // column is no longer the empty list's colour.
  auto rowChosen = [&](int y) {
    const std::string path = shot("room-list");
    return pixelAt(path, 320, y) != pixelAt(path, 320, 330);
  };
  ASSERT_TRUE(pump([&] { return rowChosen(138); }, 15000)) << "the room list";
  // Its row is the one whose name reads "... Room" with neither "Full" nor
  // "Test" on it.
  int linkedRow = 0;
  ASSERT_TRUE(pump(
      [&] {
        const std::vector<SeenWord> names = readWords(shot("room-list"), 28, 125, 150, 60);
        auto onRow = [&](int y, const char* word) {
          return std::any_of(names.begin(), names.end(), [&](const SeenWord& w) {
            return std::abs(w.y - y) <= 4 && w.text.find(word) != std::string::npos;
          });
        };
        for (const SeenWord& w : names)
          if (w.text.find("room") != std::string::npos && !onRow(w.y, "full") && !onRow(w.y, "test")) linkedRow = w.y;
        return linkedRow != 0;
      },
      15000))
      << "\"Linked Room\" in the room list";
  ASSERT_EQ(click(400, linkedRow), 0);
  ASSERT_TRUE(pump([&] { return rowChosen(linkedRow); }, 15000));
  ASSERT_EQ(click(540, 441), 0);
  ASSERT_TRUE(pump([&] { return testbed.RoomBotLog().find("in #room2") != std::string::npos; }, 30000))
      << testbed.RoomBotLog();
  // The instructions go with the space bar.
  // The instructions' closing card "Press spacebar to continue".
  ASSERT_TRUE(pump([&] { return reads(shot("instructions"), 120, 402, 400, 54, "press spacebar continue"); }, 30000))
      << "the instructions' closing card";
  // The keyboard goes to the game's window in its host's, as the shell hands it over.
  plat::HWND gameWindow = nullptr;
  plat::enumChildWindows(host, [&](plat::HWND child) {
    gameWindow = child;
    return false;
  });
  ASSERT_NE(gameWindow, nullptr);
  plat::setFocus(gameWindow);
  ASSERT_EQ(onWindow({"windowfocus", "--sync", "%1", "key", "space"}), 0);
  ASSERT_TRUE(pump([&] { return testbed.RoomBotLog().find("playing ") != std::string::npos; }, 30000))
      << testbed.RoomBotLog();
  const std::string nick = after(testbed.RoomBotLog(), "zev_room_bot: playing ");

  // The first acronym: the person answers with a word for each letter.
  ASSERT_TRUE(pump([&] { return !after(testbed.RoomBotLog(), "zev_room_bot: round 1 ").empty(); }, 30000));
  const std::string acronym = after(testbed.RoomBotLog(), "zev_room_bot: round 1 ");
  std::string answer;
  for (char c : acronym) answer += std::string(answer.empty() ? "" : " ") + c + "oodle";
  // Ready for it once the round's message box (at the bottom left, where
  // the game data puts it) reads "Type your answer and press Enter".
  zevtest::RunRect message;
  ASSERT_TRUE(zevtest::GameDataRun("CompTxt.srf", 31, &message));
  ASSERT_TRUE(pump([&] {
    return reads(shot("composition"), message.left, message.top, message.right - message.left,
                 message.bottom - message.top, "type answer enter");
  }, 15000)) << "the composition's message";
  ASSERT_EQ(onWindow({"windowfocus", "--sync", "%1", "type", "--delay", "40", answer}), 0);
  ASSERT_EQ(onWindow({"windowfocus", "--sync", "%1", "key", "Return"}), 0);
  ASSERT_TRUE(pump([&] { return testbed.RoomBotLog().find("answer from " + nick) != std::string::npos; }, 15000))
      << "the bot never had \"" << answer << "\": " << testbed.RoomBotLog();

  // The voting screen shows what the robots answered.
  ASSERT_TRUE(pump([&] { return testbed.RoomBotLog().find("sent start_voting_round") != std::string::npos; }, 40000));
  std::vector<std::string> robotAnswers;
  const std::string log = testbed.RoomBotLog();
  const std::regex robotAnswer("answer from zr\\S+ \"([^\"]*)\"");
  for (auto it = std::sregex_iterator(log.begin(), log.end(), robotAnswer);
       it != std::sregex_iterator(); ++it)
    robotAnswers.push_back((*it)[1]);
  ASSERT_GE(robotAnswers.size(), 2u) << log;
  // A robot's answer is seen when tesseract reads one of its longer words;
  // the rows fill one after the other.
  auto wordsOf = [](const std::string& phrase) {
    std::istringstream in(phrase);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
      if (w.size() >= 4) out.push_back(lower(w));
    return out;
  };
  // Seen over the screenshots of the round, as the rows come. One robot
  // answer read is enough: tesseract misses some of the coloured letters
  // on the rows' dark fill.
  std::vector<bool> seen(robotAnswers.size(), false);
  SeenWord robotRow{};
  auto seenCount = [&] { return std::count(seen.begin(), seen.end(), true); };
  ASSERT_TRUE(pump(
      [&] {
        std::vector<SeenWord> words = readVotingList(shot("voting"));
        for (size_t i = 0; i < robotAnswers.size(); ++i)
          for (const std::string& want : wordsOf(robotAnswers[i]))
            for (const SeenWord& w : words)
              if (!seen[i] && sameWord(w.text, want)) {
                if (seenCount() == 0) robotRow = w;
                seen[i] = true;
              }
        return seenCount() >= 1;
      },
      35000))
      << "the robots' answers on the voting screen (" << seenCount() << " of " << robotAnswers.size() << " read)";

  // A click on the vote button at the left end of a robot's row votes for
  // its answer, and the bot counts the vote. A click before the rows take
  // votes is lost, as a person's is: the person clicks again on the row
  // where the answer is read now.
  const std::string voted = "vote from " + nick + " for zr";
  auto countedWithin = [&](int ms) {
    return pump([&] { return testbed.RoomBotLog().find(voted) != std::string::npos; }, ms);
  };
  ASSERT_EQ(click(34, robotRow.y), 0);
  for (int again = 0; again < 5 && !countedWithin(3000); ++again) {
    for (const SeenWord& w : readVotingList(shot("voting-again")))
      for (const std::string& a : robotAnswers)
        for (const std::string& want : wordsOf(a))
          if (sameWord(w.text, want)) robotRow = w;
    ASSERT_EQ(click(34, robotRow.y), 0);
  }
  EXPECT_TRUE(countedWithin(3000)) << testbed.RoomBotLog();
  ASSERT_TRUE(pump([&] { return testbed.RoomBotLog().find("scores of round 1") != std::string::npos; }, 40000));
  const std::string scored = testbed.RoomBotLog();
  EXPECT_TRUE(std::regex_search(scored, std::regex("vote from zr\\S+ for " + nick + "\n"))) << scored;
  EXPECT_EQ(scored.find("vote from " + nick + " for " + nick + "\n"), std::string::npos);

  stop();
  // The library stays loaded, as the shell keeps it.
  plat::destroyWindow(host);
}

}  // namespace
