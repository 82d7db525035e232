#pragma once
// The whole game on the caller's thread, one pass of the game thread's loop
// per step, on a clock that moves only with the steps: GameClient with its
// game room and every screen, hosted in a headless shell window (640 x 480
// unless told otherwise) as the game thread hosts it. Its dispatch file and data updates come from
// the content server (nginx on the loopback); its IRC connection is a
// scripted server whose room bot answers the logons and the start of play
// by itself and plays the phases the caller sends. Every line both ways is
// kept as the bot's transcript. Same steps, same lines: same pixels.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GameTestbed.h"
#include "NetTestSupport.h"
#include "plat/types.h"

class GameClient;
class XApplication;

class SteppedGame {
 public:
  // A game whose player is `nickname`, in a testbed folder named `name`, in
  // a shell window of `width` x `height`.
  explicit SteppedGame(const std::string& name, const std::string& nickname = "Alice", int width = 640,
                       int height = 480);
  ~SteppedGame();

  // Starts the content server, makes the game client and starts its
  // downloads; false with the reason in `error`.
  bool Start(std::string* error);

  // `count` passes of the game loop, the clock `ms` on before each. An error
  // the game raised ends the steps and is kept (Raised).
  void Step(int count = 1, uint32_t ms = 33);
  // Steps until `done` (at most `limit` steps); true when it held. With
  // `network`, each step first waits a little for the real sockets and
  // leaves the clock where it is.
  bool StepUntil(const std::function<bool()>& done, int limit = 600, bool network = false);
  int16_t Raised() const { return raised_; }

  // From the start to play in the first room of the lobby's list, as a
  // player goes: the downloads, the chooser's lobby logon, "Let Me Choose a
  // Room", Continue, Continue, the space bar once the instructions run.
  // `atState` is called at "chooser", "room-list" and "instructions" with
  // the window showing them. False when a step did not come.
  bool EnterFirstRoom(const std::function<void(const std::string&)>& atState = {});

  // The scripted server's room bot tells the player `command`.
  void Bot(const std::string& command);
  // A line of the server as it stands (":nick!u@h PRIVMSG #room :...").
  void Server(const std::string& line);
  // The room's rows of the lobby list the bot sends after the lobby logon.
  void SetLobbyRooms(const std::vector<std::string>& items) { lobbyRooms_ = items; }
  // The other players of the room ("nick score \"Name\""), listed after the
  // player's own row when the player starts to play.
  void SetRoomPlayers(const std::vector<std::string>& players) { roomPlayers_ = players; }
  // Every line so far: "<< " what the game sent, ">> " what it was sent.
  const std::vector<std::string>& Transcript() const { return transcript_; }
  // The lines the game sent that contain `text`.
  std::vector<std::string> SentWith(const std::string& text) const;
  // The game was sent a line that contains `text`.
  bool Heard(const std::string& text) const;
  std::string OwnNick() const;

  // Input as the window system delivers it to the game's window.
  void Type(const std::string& text);
  void Key(plat::UINT virtualKey);
  void Click(int x, int y);

  // The shell window's pixels (0x00RRGGBB, row by row).
  std::vector<uint32_t> Pixels() const;
  // The pixels against tests/game/client/golden/NAME.png; a missing golden
  // fails and is written only when ZEV_UPDATE_GOLDEN=1; a mismatch is
  // written beside it as NAME-FAILED.png. The number of differing pixels.
  int CompareWithGolden(const std::string& name, std::string* message) const;

  // Redraws the whole window (one step) and lists the text fields that drew
  // text in it, one line each: "left top right bottom RRGGBB text" with the
  // bounds of the drawn text in window coordinates and its colour.
  std::vector<std::string> RedrawAndListTexts();
  // Those lines against tests/game/client/golden/NAME.fields, as the pixels
  // against the image (written with ZEV_UPDATE_GOLDEN=1); false with why.
  bool TextsMatchGolden(const std::string& name, const std::vector<std::string>& texts, std::string* message) const;

  GameClient* Client() const;
  GameTestbed& Testbed() { return testbed_; }

 private:
  void Answer();
  void Deliver(const std::string& line);

  GameTestbed testbed_;
  std::string nickname_;
  std::string folder_;
  int width_ = 640, height_ = 480;
  plat::HWND shell_ = nullptr;
  plat::HMODULE module_ = nullptr;
  XApplication* application_ = nullptr;
  ScriptedTransport* irc_ = nullptr;
  std::vector<std::string> transcript_;
  std::vector<std::string> lobbyRooms_;
  std::vector<std::string> roomPlayers_;
  std::string channel_;
  bool connected_ = false;
  int16_t raised_ = 0;
};
