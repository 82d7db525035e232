#pragma once
// The game thread's one application object: it starts the base library's
// layers, reads the client INI, makes the resource manager, the main window
// and the download objects, and drives the game through its start states by
// events:
//   0 created, 1 dispatch and update downloads, 2 game objects started,
//   3 choosing a room, 4 logging onto a room, 5 in a room, 6 quitting.
// It is also the game's services (nickname, versions, INI, settings) and the
// screens' host (chat box, command target, quit request). Every object of
// the game descends from its EventHandler part. Game thread only.
//
// Errors: the start-up raises what it meets (CreateGameClient deletes the
// half-built client and raises again); the main step turns a lost server
// (15, 24, 25) into the "Disconnected" question and rebuilds the game objects
// on OK; every other error goes on to the game thread, which shows it.

#include <cstdint>

#include "duvo/core/EventHandler.h"
#include "game/core/GameClientServices.h"
#include "game/core/XApplication.h"
#include "game/net/GameRoomRecord.h"
#include "game/screens/presentation/ScreenHost.h"
#include "game/startup/ClientIniSettings.h"
#include "game/startup/DispatchInfo.h"
#include "plat/socket.h"
#include "plat/types.h"

class DispatchClient;
class GameProtocol;
class KeyboardFocus;
class MouseInput;
class PictureLayer;
class PlayerDBService;
class SoundPlayer;
class SrfManager;
class UpdateScript;

class GameClient : public XApplication, public EventHandler, public GameClientServices, public ScreenHost {
 public:
  enum State : int32_t {
    kCreated = 0,
    kDownloading = 1,
    kObjectsStarted = 2,
    kChoosingRoom = 3,
    kLoggingOn = 4,
    kInRoom = 5,
    kQuitting = 6,
  };
  static constexpr uint32_t kDisconnectedWaitMs = 300000;
  static constexpr const char* kProductCode = "ZNT";

  GameClient();
  ~GameClient() override;

  // Everything the game needs before its first step (see the file's head).
  void Startup();

  // XApplication.
  void Start() override;
  void RunStep() override;
  void Restart() override {}
  void Close() override;
  void Activate(int16_t active) override;
  void Escape() override;

  // EventHandler.
  int HandleEvent(Msg& event) override;

  // ScreenHost.
  EventHandler* CommandTarget() override { return this; }
  int16_t IsFaceOffRoundActive() override;

  void CreateGameObjects();
  void DestroyGameObjects();

  // Inspection.
  int32_t GetState() const { return state_; }
  const GameRoomRecord& GetCurrentRoom() const { return room_; }
  const DispatchInfo& GetDispatchInfo() const { return dispatch_; }
  const ClientIniSettings& GetIniSettings() const { return ini_; }
  EventHandler* GetGameRoom() const { return gameRoom_; }
  GameProtocol* GetProtocol() const { return protocol_; }
  bool IsLoggedOn() const { return loggedOn_ != 0; }
  bool IsNewRoomRequested() const { return newRoomRequested_ != 0; }

 private:
  void HandleMessage(Msg& event);
  void OnStartChainDone();
  void OnStopped();
  void OnUpdateDone();
  void OnEnterGameRoom();
  void OnStartPlay();
  void OnLogonRejected(const char* reason);
  void OnChooseRoom();
  void RebuildGameObjects();
  void AskAfterLostServer();
  void ReadLibraryVersion();

  DispatchInfo dispatch_;
  UpdateScript* update_ = nullptr;
  SoundPlayer* sound_ = nullptr;
  PictureLayer* pictureLayer_ = nullptr;
  KeyboardFocus* focus_ = nullptr;
  MouseInput* mouse_ = nullptr;
  GameProtocol* protocol_ = nullptr;
  PlayerDBService* playerDB_ = nullptr;
  EventHandler* gameRoom_ = nullptr;
  DispatchClient* dispatchClient_ = nullptr;
  SrfManager* resources_ = nullptr;
  plat::WSADATA socketData_ = {};
  int32_t state_ = kCreated;
  GameRoomRecord room_ = {};
  int16_t loggedOn_ = 0;
  int16_t instructionsDone_ = 0;
  int16_t objectsReady_ = 0;
  int16_t startChainDone_ = 0;
  int16_t roomChosen_ = 0;
  int16_t chooserClosed_ = 0;
  int16_t newRoomRequested_ = 0;
  int16_t closePosted_ = 0;
  int32_t programEntry_ = -1;
  ClientIniSettings ini_;
  // Which layers Startup has brought up, so the destructor stops only those.
  int16_t layersUp_ = 0;
};

// The one game client (null when none).
GameClient* GetGameClient();

// The start-up progress dialog's cancel: see GameClient.cpp.
int32_t ProgressNotifyProc(int32_t code, int32_t unused, void* context);
