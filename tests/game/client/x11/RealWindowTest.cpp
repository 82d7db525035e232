// The game in a real window: Zantor.so hosted in a window of a real X
// server (Xvfb, started and stopped here by its id) through the SDL2 display
// backend, against the whole testbed. The player clicks with xdotool as a
// person would: "Let Me Choose a Room", Continue, the row of "Linked Room",
// Continue; the room's bot on the other server accepts the player. The
// space bar skips the instructions, the player types an answer to the first
// round's acronym and Enter sends it; the round's results list the players.
// The screen is read back with ImageMagick's import (screenshots are kept in the
// test's folder). Skipped when Xvfb, xdotool, import or the SDL2 backend is
// missing.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "GameTestbed.h"
#include "Programs.h"
#include "XServer.h"
#include "game/core/ClientDLL.h"
#include "plat/display.h"
#include "plat/messages.h"
#include "plat/module.h"
#include "plat/queue.h"
#include "plat/waveout.h"
#include "plat/window.h"

namespace {

const char* queryValue(const char* name) { return std::string(name) == "age" ? "30" : "77"; }
uint32_t transformValue(uint32_t value) { return value; }

// Pumps this thread until `done`; the null sound device plays in real time
// meanwhile, as a real one does, so that what waits for the game's voices
// goes on.
bool pumpUntil(const std::function<bool()>& done, int ms) {
  static auto soundPlayedTo = std::chrono::steady_clock::now();
  return zevtest::waitUntil(
      [&] {
        plat::MSG msg;
        while (plat::peekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) plat::dispatchMessage(&msg);
        const auto played = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                                   soundPlayedTo)
                                .count();
        if (played > 0) {
          plat::advanceNullAudio(static_cast<plat::DWORD>(played));
          soundPlayedTo += std::chrono::milliseconds(played);
        }
        return done();
      },
      ms);
}


int click(int x, int y) {
  return zevtest::runProgram({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", "ZantorX", "mousemove",
                              "--window", "%1", std::to_string(x), std::to_string(y), "click", "1"});
}

// Keys and text typed into the game's window, as a person types them.
int xdotool(const std::vector<std::string>& command) {
  std::vector<std::string> args = {"/usr/bin/xdotool", "search", "--onlyvisible", "--name", "ZantorX", "windowfocus",
                                   "--sync", "%1"};
  args.insert(args.end(), command.begin(), command.end());
  return zevtest::runProgram(args);
}

// A sentence whose words start with the acronym's letters.
std::string answerFor(const std::string& acronym) {
  static const char* const words[26] = {"apples", "bold",   "cats",  "dance", "every",  "fine",   "great",
                                        "happy",  "ideas",  "jump",  "kites", "lovely", "moons",  "never",
                                        "over",   "purple", "quiet", "red",   "songs",  "today",  "under",
                                        "very",   "wild",   "xrays", "young", "zebras"};
  std::string text;
  for (char c : acronym) {
    if (c < 'A' || c > 'Z') continue;
    std::string word = words[c - 'A'];
    if (text.empty()) word[0] = static_cast<char>(c);
    text += (text.empty() ? "" : " ") + word;
  }
  return text;
}

// The acronym the room's bot logged for round `round` ("round N ACRONYM").
std::string acronymOfRound(const std::string& log, int round) {
  const std::string head = "zev_room_bot: round " + std::to_string(round) + " ";
  const size_t at = log.find(head);
  if (at == std::string::npos) return "";
  const size_t end = log.find('\n', at);
  return log.substr(at + head.size(), end == std::string::npos ? std::string::npos : end - at - head.size());
}

// The screen as the X server has it, read by another program, and kept.
bool screenshot(const std::string& display, const std::string& path, std::vector<uint32_t>* pixels) {
  if (zevtest::runProgram({"/usr/bin/import", "-display", display, "-window", "root", "png:" + path}) != 0)
    return false;
  int w = 0, h = 0;
  return plat::loadPng(path, pixels, &w, &h) && w == 640 && h == 480;
}

uint32_t at(const std::vector<uint32_t>& pixels, int x, int y) { return pixels[static_cast<size_t>(y) * 640 + x] & 0xFFFFFF; }

// What the game's art shows: the instructions' card "Press spacebar to
// continue", the top of the round's message box and its text's colour, the
// off look of the buttons, the voting round's heading (under the rows'
// place), the player's own row on the score board (the column at the right).
constexpr uint32_t kSpacebarCard = 0x333333, kMessageBoxTop = 0x333333, kMessageText = 0xFFFFCC;
constexpr uint32_t kButtonFrame = 0xDDDDDD, kVotingHeading = 0xFFFF00, kOwnScoreRow = 0x00CC33;

// Waits (screenshot after screenshot, pumping between them) until `done`
// holds for what the X server shows; the last screenshot in `seen`.
bool waitForScreen(const std::string& display, const std::string& path,
                   const std::function<bool(const std::vector<uint32_t>&)>& done,
                   std::vector<uint32_t>* seen = nullptr) {
  std::vector<uint32_t> pixels;
  const bool held = pumpUntil([&] { return screenshot(display, path, &pixels) && done(pixels); }, 30000);
  if (seen) *seen = pixels;
  return held;
}

// Some pixel inside [left, right) x [top, bottom) is `colour`.
bool contains(const std::vector<uint32_t>& p, int left, int top, int right, int bottom, uint32_t colour) {
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x)
      if (at(p, x, y) == colour) return true;
  return false;
}

// Some pixel inside [left, right) x [top, bottom) differs between a and b.
bool differsIn(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int left, int top, int right,
               int bottom) {
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x)
      if (at(a, x, y) != at(b, x, y)) return true;
  return false;
}

// Waits (screenshot after screenshot, pumping between them) until the list
// row at `y` is drawn selected: its left edge in the third column no longer
// has the colour of the empty list below the rows.
bool waitForSelectedRow(const std::string& display, const std::string& path, int y, int ms = 15000) {
  return pumpUntil(
      [&] {
        std::vector<uint32_t> pixels;
        return screenshot(display, path, &pixels) && at(pixels, 320, y) != at(pixels, 320, 330);
      },
      ms);
}

TEST(RealWindow, APlayerClicksIntoARoomAnswersARoundAndSeesItsResults) {
  if (!zevtest::XServer::toolsPresent()) GTEST_SKIP() << "Xvfb, xdotool or import missing";
  zevtest::XServer x;
  ASSERT_TRUE(x.start());
  setenv("ZEV_DISPLAY", "sdl", 1);
  if (std::string(plat::activeDisplayBackend().name()) != "sdl") GTEST_SKIP() << "built without the SDL2 backend";

  GameTestbed testbed("real-window");
  // Phases long enough for typing an answer and looking at the results.
  testbed.SetRoomBotTimes({"--comp", "20000", "--vote", "5000", "--scores", "8000"});
  std::string error;
  ASSERT_TRUE(testbed.Start(false, &error)) << error;

  plat::WindowClass wc;
  wc.className = "ZantorXHost";
  wc.windowProc = &plat::defWindowProc;
  ASSERT_NE(plat::registerClass(wc), 0);
  plat::HWND shell = plat::createWindow(0, "ZantorXHost", "ZantorX", plat::WS_POPUP | plat::WS_VISIBLE, 0, 0, 640, 480,
                                        nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(shell, nullptr);
  std::string loadError;
  plat::HMODULE module = plat::loadModule(testbed.LibraryPath(), &loadError);
  ASSERT_NE(module, nullptr) << loadError;
  auto start = reinterpret_cast<ClientDLLstartProc>(plat::getProcAddress(module, "ClientDLLstart"));
  auto stop = reinterpret_cast<ClientDLLstopProc>(plat::getProcAddress(module, "ClientDLLstop"));
  ASSERT_NE(start(module, shell, 0, 0, 640, 480, "cert", 4, "Xavier", &transformValue, &queryValue), 0);

  ASSERT_TRUE(pumpUntil([&] { return testbed.LobbyBotLog().find("in #lobby") != std::string::npos; }, 30000));
  // The options, once the lobby's list is in: Continue is up.
  std::vector<uint32_t> before, after;
  ASSERT_TRUE(waitForScreen(x.display(), testbed.Folder() + "/chooser.png",
                            [](const std::vector<uint32_t>& p) { return at(p, 471, 440) == kButtonFrame; }, &before))
      << "the chooser's Continue";
  // The radio markers (frames 31 on, 33 off) sit at the left of their
  // buttons, read at their centres: Keep It Clean (296, 36, in the title
  // panel) is checked, so is Choose a Room for Me (185, 140); Let Me Choose
  // a Room (185, 180) is not.
  EXPECT_EQ(at(before, 195, 150), at(before, 306, 46));
  EXPECT_NE(at(before, 195, 190), at(before, 195, 150));

  ASSERT_EQ(click(330, 196), 0);  // Let Me Choose a Room
  const uint32_t checked = at(before, 306, 46);
  ASSERT_TRUE(waitForScreen(x.display(), testbed.Folder() + "/let-me-choose.png",
                            [&](const std::vector<uint32_t>& p) { return at(p, 195, 190) == checked; }, &after));
  EXPECT_EQ(at(after, 195, 190), at(before, 306, 46));  // now checked
  EXPECT_EQ(at(after, 195, 150), at(before, 195, 190));  // and the other one not

  ASSERT_EQ(click(540, 440), 0);  // Continue: the room list
  ASSERT_TRUE(waitForSelectedRow(x.display(), testbed.Folder() + "/room-list.png", 138));
  // The second row, "Linked Room" (after "Full Room"), in its third column;
  // a click that nothing answered in three seconds comes again, as a
  // person's would (on a busy machine the list may be drawn a moment before
  // it takes clicks).
  bool rowTaken = false;
  for (int tries = 0; tries < 5 && !rowTaken; ++tries) {
    ASSERT_EQ(click(400, 154), 0);
    rowTaken = waitForSelectedRow(x.display(), testbed.Folder() + "/room-list.png", 154, 3000);
  }
  ASSERT_TRUE(rowTaken);
  ASSERT_EQ(click(540, 440), 0);  // Continue: take it
  EXPECT_TRUE(pumpUntil([&] { return testbed.RoomBotLog().find("in #room2") != std::string::npos; }, 30000))
      << testbed.RoomBotLog();
  // The instructions: one press of the space bar skips them. The card
  // "Press spacebar to continue" goes at once; the bot has the player once
  // the host's last words are spoken.
  ASSERT_TRUE(waitForScreen(x.display(), testbed.Folder() + "/room.png",
                            [](const std::vector<uint32_t>& p) { return at(p, 140, 439) == kSpacebarCard; }))
      << "the instructions' closing card";
  // The keyboard goes to the game's window in the shell's, as the shell
  // hands it over.
  plat::HWND gameWindow = nullptr;
  plat::enumChildWindows(shell, [&](plat::HWND child) {
    gameWindow = child;
    return false;
  });
  ASSERT_NE(gameWindow, nullptr);
  plat::setFocus(gameWindow);
  ASSERT_EQ(xdotool({"key", "space"}), 0);
  ASSERT_TRUE(waitForScreen(x.display(), testbed.Folder() + "/skipped.png",
                            [](const std::vector<uint32_t>& p) { return at(p, 140, 439) != kSpacebarCard; }))
      << "the card goes with the first press";
  EXPECT_TRUE(pumpUntil([&] { return testbed.RoomBotLog().find("playing ") != std::string::npos; }, 30000))
      << testbed.RoomBotLog();

  // The first composition round: once its message box is up, the player
  // types an answer to the bot's acronym and sends it with Enter.
  ASSERT_TRUE(pumpUntil([&] { return !acronymOfRound(testbed.RoomBotLog(), 1).empty(); }, 30000))
      << testbed.RoomBotLog();
  const std::string answer = answerFor(acronymOfRound(testbed.RoomBotLog(), 1));
  std::vector<uint32_t> ready;
  // Ready for the answer: the message box shows "Type your answer and
  // press Enter" (light letters on its dark fill).
  ASSERT_TRUE(waitForScreen(x.display(), testbed.Folder() + "/composition.png",
                            [](const std::vector<uint32_t>& p) {
                              return at(p, 41, 410) == kMessageBoxTop && contains(p, 30, 402, 405, 438, kMessageText);
                            },
                            &ready))
      << "the composition's message";
  ASSERT_EQ(xdotool({"type", "--delay", "30", answer}), 0);
  ASSERT_EQ(xdotool({"key", "Return"}), 0);
  // The message box takes the answer ("Answer accepted: ... seconds").
  EXPECT_TRUE(waitForScreen(x.display(), testbed.Folder() + "/composition-sent.png",
                            [&](const std::vector<uint32_t>& p) { return differsIn(p, ready, 200, 405, 440, 420); }));
  EXPECT_TRUE(pumpUntil([&] { return testbed.RoomBotLog().find("answer from ") != std::string::npos; }, 15000))
      << "the bot never had the answer \"" << answer << "\": " << testbed.RoomBotLog();

  // The round's results: the voting round's screen, its heading up, counts
  // the votes while the bot is in its scores.
  ASSERT_TRUE(pumpUntil([&] { return testbed.RoomBotLog().find("scores of round 1") != std::string::npos; }, 40000))
      << testbed.RoomBotLog();
  EXPECT_TRUE(waitForScreen(x.display(), testbed.Folder() + "/results.png",
                            [](const std::vector<uint32_t>& p) {
                              return contains(p, 70, 364, 430, 404, kVotingHeading) &&
                                     contains(p, 444, 84, 636, 290, kOwnScoreRow);
                            }))
      << "the voting round's results, the score board listing the player's own row";
  EXPECT_EQ(testbed.RoomBotLog().find("face-off round"), std::string::npos) << "still the first round's results";

  stop();
  // The library stays loaded, as the shell keeps it (see GameClientLiveTest).
  plat::destroyWindow(shell);
}

}  // namespace
