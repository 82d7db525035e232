/*
 * Runs the game client inside the test process on a hand-moved clock against a scripted IRC
 * server, so that a run can be repeated and its screen compared with saved pictures and text
 * lists. Start sets the process-wide records and hooks the game reads, then makes the application.
 * Step moves the clock, pumps messages, runs the application once and lets Answer play the server.
 * Lines of both directions gather in transcript_, which the waits and queries search. The first
 * error stays in raised_ and ends the stepping. The hooks are global, so one game may exist at a
 * time.
 */
#include "SteppedGame.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "duvo/core/LaggedRandom.h"
#include "duvo/core/xClock.h"
#include "duvo/core/xCurrentFolder.h"
#include "duvo/core/xError.h"
#include "duvo/core/xMessageBox.h"
#include "duvo/gfx/SpriteScene.h"
#include "duvo/gfx/StyledTextFields.h"
#include "duvo/gfx/TextField.h"
#include "duvo/gfx/xCanvasHost.h"
#include "duvo/io/xFile.h"
#include "game/client/GameClient.h"
#include "game/core/ClientDLLstartRecord.h"
#include "game/core/GameThreadState.h"
#include "game/core/XApplication.h"
#include "game/core/xKeyQueue.h"
#include "game/core/xPump.h"
#include "game/screens/presentation/PictureLayer.h"
#include "game/screens/presentation/ScreenClock.h"
#include "plat/display.h"
#include "plat/input.h"
#include "plat/keys.h"
#include "plat/module.h"
#include "plat/queue.h"
#include "plat/socket.h"
#include "plat/window.h"

namespace {

// The game's clock: it moves only with the steps, except while the game
// makes its window, which waits on the clock for the window to settle.
uint32_t gNow = 100000;
bool gFreeRunning = false;
// While running freely, each read moves the clock by 5 ms, so a wait of 100 ms ends after 20
// reads; on a standing clock it would never end.
uint32_t readClock() { return gFreeRunning ? (gNow += 5) : gNow; }

const char* queryValue(const char* name) { return std::string(name) == "age" ? "30" : "4242"; }

bool startsWith(const std::string& text, const std::string& head) { return text.rfind(head, 0) == 0; }

}  // namespace

SteppedGame::SteppedGame(const std::string& name, const std::string& nickname, int width, int height)
    : testbed_(name), nickname_(nickname), width_(width), height_(height) {}

SteppedGame::~SteppedGame() {
  // The application goes first, while the transport, canvas host and clock it was using are still
  // in place; the guard keeps an error raised in its teardown from leaving the destructor. The
  // module is freed only after the file layer has been told to forget it.
  if (application_) (void)xGuard([&] { delete application_; });
  application_ = nullptr;
  SetLineTransportFactory(nullptr);
  xSetCanvasHost(xCanvasHost{});
  xSetTickSource(nullptr);
  xSetScreenTickSource(nullptr);
  xSetCurrentFolder("");
  xFileSetModuleInstance(nullptr);
  if (module_) plat::freeModule(module_);
  plat::setLocalIPv4Override(0);
  xStartRecord() = ClientDLLstartRecord{};
  xGameThread() = GameThreadState{};
  if (shell_) plat::destroyWindow(shell_);
}

bool SteppedGame::Start(std::string* error) {
  // The content server comes first because MakePlayerFolder writes its port into Zant.ini. The
  // lobby port given here is not where the game's IRC lines go, as those run through the scripted
  // transport.
  if (!testbed_.StartContent(6667, error)) return false;
  folder_ = testbed_.MakePlayerFolder("game", "[Client]\r\nNoSoundSupport=1\r\n");
  // The game keeps its downloads beside its module's file: here a stand-in
  // module in the game folder, not this program in the build's folder.
  const std::string standIn = folder_ + "/SteppedGame.so";
  std::filesystem::copy_file(ZEV_STAND_IN_MODULE, standIn);
  module_ = plat::loadModule(standIn, error);
  if (!module_) return false;
  xFileSetModuleInstance(module_);

  gNow = 100000;
  xSetTickSource(readClock);
  xSetScreenTickSource(nullptr);
  plat::setVirtualDisplay(plat::DisplayMode{1024, 768, 32});
  // The class is registered once for the process, since nothing here takes it away again with a
  // game. The outcome is kept too: after a refusal, later starts fail as well.
  static const bool registered = [] {
    plat::WindowClass wc;
    wc.className = "SteppedGameShell";
    wc.windowProc = &plat::defWindowProc;
    return plat::registerClass(wc) != 0;
  }();
  if (!registered) {
    *error = "the shell window's class was refused";
    return false;
  }
  shell_ = plat::createWindow(0, "SteppedGameShell", "shell", plat::WS_POPUP | plat::WS_VISIBLE, 0, 0, width_, height_,
                              nullptr, nullptr, nullptr, nullptr);

  // What the game thread sets up before it makes the application.
  ClientDLLstartRecord& start = xStartRecord();
  start = ClientDLLstartRecord{};
  start.parent = shell_;
  start.right = width_;
  start.bottom = height_;
  std::snprintf(start.nickname, sizeof start.nickname, "%s", nickname_.c_str());
  start.userId = 4242;
  start.queryValue = &queryValue;
  GameThreadState& state = xGameThread();
  state = GameThreadState{};
  state.instance = plat::moduleFromAddress(reinterpret_cast<const void*>(&CreateGameClient));
  state.parent = shell_;
  state.runningOnNT = 1;
  xErrorCode = 0;
  xKeyQueueClear();
  xSetMessageBoxOwner(shell_);
  plat::ensureMessageQueue();
  xSetCurrentFolder(folder_.c_str());
  // The nickname follows the local address: the same on every machine.
  plat::setLocalIPv4Override(plat::inetAddress("127.0.0.1"));
  xCanvasHost host;
  host.instance = state.instance;
  host.parent = shell_;
  host.right = width_;
  host.bottom = height_;
  host.pumpOnce = [] { (void)xPumpMessage(); };
  host.flushAfterDrawing = true;
  xSetCanvasHost(host);
  InstallScriptedTransport();

  gFreeRunning = true;
  raised_ = xGuard([&] {
    application_ = CreateGameClient();
    // The game seeds its random numbers from the real clock.
    xRandomSeed(7);
    // The seeds go in between making and starting the client: set earlier, they could be lost to
    // the game's own seeding; set later, Start would already have run on other numbers.
    xScreenSeedRandom(7);
    application_->Start();
  });
  gFreeRunning = false;
  if (raised_) *error = "the game did not start: error " + std::to_string(raised_);
  return raised_ == 0;
}

GameClient* SteppedGame::Client() const { return static_cast<GameClient*>(application_); }

void SteppedGame::Step(int count, uint32_t ms) {
  for (int i = 0; i < count && raised_ == 0; ++i) {
    // The clock moves first, so the pump and the step see the same time. Answer comes last because
    // it replies to the lines that this step has sent.
    gNow += ms;
    const int16_t code = xGuard([&] {
      (void)xPumpMessage();
      application_->RunStep();
    });
    if (code) raised_ = code;
    Answer();
  }
}

bool SteppedGame::StepUntil(const std::function<bool()>& done, int limit, bool network) {
  for (int i = 0; i < limit; ++i) {
    // `done` is tested before each step and once after the last, so a condition that already holds
    // costs no step. It also wins over an error raised in the same step. Without the network, 30
    // steps are 990 ms of game time.
    if (done()) return true;
    if (raised_) return false;
    // While the real sockets work the clock stands still, so the game
    // objects are made at the same time whatever the network took.
    if (network) plat::waitForMessage(5);
    Step(1, network ? 0 : 33);
  }
  return done();
}

void SteppedGame::Deliver(const std::string& line) {
  // Without a connection the line is dropped and leaves no trace in the transcript, which holds
  // lines without their CR LF.
  if (!irc_) return;
  transcript_.push_back(">> " + line);
  const int16_t code = xGuard([&] { irc_->Deliver(line + "\r\n"); });
  if (code && !raised_) raised_ = code;
}

void SteppedGame::Bot(const std::string& command) { Deliver(":zbot!b@127.0.0.1 PRIVMSG " + OwnNick() + " :" + command); }

void SteppedGame::Server(const std::string& line) { Deliver(line); }

std::string SteppedGame::OwnNick() const {
  // Searched from the newest line back, so a later change of nickname counts. The 8 characters cut
  // off are "<< NICK "; before the first NICK the result is empty.
  for (auto it = transcript_.rbegin(); it != transcript_.rend(); ++it)
    if (startsWith(*it, "<< NICK ")) return it->substr(8);
  return "";
}

std::vector<std::string> SteppedGame::SentWith(const std::string& text) const {
  std::vector<std::string> out;
  for (const std::string& l : transcript_)
    if (startsWith(l, "<< ") && l.find(text) != std::string::npos) out.push_back(l.substr(3));
  return out;
}

bool SteppedGame::Heard(const std::string& text) const {
  for (const std::string& l : transcript_)
    if (startsWith(l, ">> ") && l.find(text) != std::string::npos) return true;
  return false;
}

bool SteppedGame::EnterFirstRoom(const std::function<void(const std::string&)>& atState) {
  auto at = [&](const char* state) {
    if (atState) atState(state);
  };
  if (!StepUntil([&] { return Client()->GetState() == GameClient::kChoosingRoom; }, 3000, true)) return false;
  if (!StepUntil([&] { return Heard("end_list bot"); })) return false;
  Step(150);
  at("chooser");
  plat::setFocus(GetMainWindowHandle());
  Type("L");
  Step(20);
  Key(plat::VK_RETURN);
  Step(60);
  at("room-list");
  // Continue takes the selected row: the lobby is left for the room.
  Key(plat::VK_RETURN);
  // The transcript still holds the lobby's logon to the same nickname, so the second one is the
  // room's.
  if (!StepUntil([&] { return SentWith("PRIVMSG zbot :logon ").size() == 2; })) return false;
  Step(60);
  at("instructions");
  Type(" ");
  if (!StepUntil([&] { return !SentWith("PRIVMSG zbot :start_play").empty(); })) return false;
  return StepUntil([&] { return Client()->GetState() == GameClient::kInRoom; });
}

// The scripted server: a new connection is connected at once; registration,
// joins and parts are echoed; the room bot answers a JOIN with its logon
// challenge, a logon with its acceptance (in the lobby followed by the
// room list) and start_play with the room's state and its players.
void SteppedGame::Answer() {
  // A transport other than the one known means that the game has made a new one, so the connecting
  // starts over. The transcript goes on across transports.
  ScriptedTransport* now = ScriptedTransport::last;
  if (now != irc_) {
    irc_ = now;
    connected_ = false;
  }
  if (!irc_) return;
  if (!connected_ && irc_->sink_) {
    // A name to look up resolves to the loopback; an open socket connects.
    const int32_t event = irc_->open ? LINE_EVENT_CONNECT : LINE_EVENT_LOOKUP_DONE;
    // After a lookup answer this stays false, so a later step looks again and sends the connect
    // event once the socket is open.
    connected_ = irc_->open;
    const int16_t code = xGuard([&] { irc_->sink_->OnSocketEvent(1, event, 0); });
    if (code && !raised_) raised_ = code;
  }
  for (std::string line : irc_->TakeLines()) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    transcript_.push_back("<< " + line);
    const std::string own = OwnNick();
    if (startsWith(line, "USER ")) {
      Deliver(":irc.test 001 " + own + " :Welcome to the test network");
      Deliver(":irc.test 255 " + own + " :I have 2 clients and 1 server");
    } else if (startsWith(line, "JOIN #")) {
      // The name is kept without its #, as 6 is the length of "JOIN #"; the logon below tests it
      // to tell the lobby from a room.
      channel_ = line.substr(6);
      Deliver(":" + own + "!u@127.0.0.1 JOIN :#" + channel_);
      Bot("logon_now 12345 \"Welcome to Test Room\"");
    } else if (startsWith(line, "PART #")) {
      Deliver(":" + own + "!u@127.0.0.1 PART #" + line.substr(6));
    } else if (startsWith(line, "PRIVMSG zbot :logon ")) {
      Bot("logon_accepted \"Test Room\" \"ok\" 345 1");
      // Lobby and room are both answered in the name of zbot; the channel joined last decides
      // whether a room list follows.
      if (channel_ == "lobby") {
        Bot("start_list bot " + std::to_string(lobbyRooms_.size()));
        for (size_t i = 0; i < lobbyRooms_.size(); ++i)
          Bot("list_item bot " + std::to_string(i) + " " + lobbyRooms_[i]);
        Bot("end_list bot");
      }
    } else if (line == "PRIVMSG zbot :start_play") {
      Bot("current_state prestart_game 0 5000 \"General\" 0 0");
      // The game's own player is item 0 and the others move up by one: with two entries in
      // roomPlayers_ the count is 3 and the items are 0, 1 and 2.
      Bot("start_list player " + std::to_string(roomPlayers_.size() + 1));
      Bot("list_item player 0 " + own + " 0 \"" + nickname_ + "\"");
      for (size_t i = 0; i < roomPlayers_.size(); ++i)
        Bot("list_item player " + std::to_string(i + 1) + " " + roomPlayers_[i]);
      Bot("end_list player");
    }
  }
}

void SteppedGame::Type(const std::string& text) { plat::injectText(text); }
void SteppedGame::Key(plat::UINT virtualKey) { plat::injectKeyPress(virtualKey); }
void SteppedGame::Click(int x, int y) {
  plat::HWND window = GetMainWindowHandle();
  plat::injectMouseMove(window, x, y);
  plat::injectMouseButton(window, x, y, true, true);
  plat::injectMouseButton(window, x, y, true, false);
}

std::vector<uint32_t> SteppedGame::Pixels() const {
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  // An unreadable window and one of another size both give an empty result, which
  // CompareWithGolden reports as unreadable.
  if (!plat::readWindowPixels(shell_, &pixels, &w, &h) || w != width_ || h != height_) return {};
  // The top byte is dropped, so just the colours are compared; the golden's pixels are masked the
  // same way.
  for (uint32_t& p : pixels) p &= 0xFFFFFF;
  return pixels;
}

int SteppedGame::CompareWithGolden(const std::string& name, std::string* message) const {
  const std::vector<uint32_t> pixels = Pixels();
  const std::string golden = std::string(ZEV_TEST_SOURCE_DIR) + "/tests/game/client/golden/" + name + ".png";
  if (pixels.empty()) {
    *message = "the shell window could not be read";
    return -1;
  }
  const char* update = std::getenv("ZEV_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    if (!plat::savePng(golden, pixels.data(), width_, height_, width_ * 4)) *message = "could not write " + golden;
    return 0;
  }
  std::vector<uint32_t> expected;
  int w = 0, h = 0;
  if (!plat::loadPng(golden, &expected, &w, &h)) {
    *message = "missing golden " + golden;
    return -1;
  }
  // Must come before the loop, which reads `expected` at the indexes of `pixels`.
  if (w != width_ || h != height_) {
    *message = golden + " is not " + std::to_string(width_) + " x " + std::to_string(height_);
    return -1;
  }
  int differing = 0;
  for (size_t i = 0; i < pixels.size(); ++i) differing += (expected[i] & 0xFFFFFF) != pixels[i];
  if (differing) {
    // The 4 characters cut off are ".png": chooser.png gives chooser-FAILED.png beside it.
    const std::string failed = golden.substr(0, golden.size() - 4) + "-FAILED.png";
    plat::savePng(failed, pixels.data(), width_, height_, width_ * 4);
    *message = std::to_string(differing) + " pixels differ from " + golden + "; see " + failed;
  }
  return differing;
}

// The redraw is a real step of the game, with the clock and the scripted server going on, so the
// state can differ afterwards.
std::vector<std::string> SteppedGame::RedrawAndListTexts() {
  StyledTextFields* fields = GetStyledTextFields();
  SpriteScene* scene = GetScreenScene();
  if (!fields || !scene) return {};
  // What a field drew last is kept in it: forgotten here, so the redraw
  // tells which fields are on the screen now.
  for (int16_t i = 0; i < fields->FieldCount(); ++i) {
    TextField* field = const_cast<TextField*>(fields->Field(i));
    field->drawnBounds = xRect();
    field->layoutRect = xRect();
  }
  scene->InvalidateAll();
  Step(1);
  std::vector<std::string> lines;
  for (int16_t i = 0; i < fields->FieldCount(); ++i) {
    const TextField* f = fields->Field(i);
    std::string text = f->text;
    // The caret mark goes before the test for empty text below, so a field holding a caret alone
    // is left out.
    text.erase(std::remove(text.begin(), text.end(), kCaretMark), text.end());
    for (char& c : text)
      if (c == '\n' || c == '\r') c = ' ';
    if (text.empty() || f->drawnBounds.IsEmpty() || f->layoutRect.IsEmpty()) continue;
    char head[96];
    // Bounds, colour and text make one line, for example "10 20 110 40 FFFFFF Hello".
    std::snprintf(head, sizeof head, "%d %d %d %d %02X%02X%02X ", f->drawnBounds.left, f->drawnBounds.top,
                  f->drawnBounds.right, f->drawnBounds.bottom, f->textColor.Red(), f->textColor.Green(),
                  f->textColor.Blue());
    lines.push_back(head + text);
  }
  return lines;
}

bool SteppedGame::TextsMatchGolden(const std::string& name, const std::vector<std::string>& texts,
                                   std::string* message) const {
  const std::string golden = std::string(ZEV_TEST_SOURCE_DIR) + "/tests/game/client/golden/" + name + ".fields";
  std::string now;
  for (const std::string& line : texts) now += line + "\n";
  const char* update = std::getenv("ZEV_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    std::ofstream(golden) << now;
    return true;
  }
  std::ifstream in(golden);
  if (!in) {
    *message = "missing golden " + golden;
    return false;
  }
  std::stringstream expected;
  expected << in.rdbuf();
  // Compared as one text, so the order of the fields counts as well as their contents.
  if (expected.str() == now) return true;
  std::ofstream(golden.substr(0, golden.size() - 7) + "-FAILED.fields") << now;
  *message = golden + " differs:\n" + now;
  return false;
}
