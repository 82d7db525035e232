/*
 * Builds the game client, starts its downloads and takes everything down again. CreateGameClient
 * publishes the client and runs Startup, which brings up the library layers, then the resource
 * manager, the picture layer and the two download objects. Start opens the progress dialog and
 * posts the dispatch request; from there the event handler leads on and calls CreateGameObjects
 * when the update is done. The game objects can be destroyed and made again while the layers and
 * resources stay up. The destructor undoes it all, using layersUp_ to know which layers were
 * reached.
 */
#include "game/client/GameClient.h"

#include <cstdio>
#include <new>

#include "duvo/core/EventArgs.h"
#include "duvo/core/LaggedRandom.h"
#include "duvo/core/xClock.h"
#include "duvo/core/xCurrentFolder.h"
#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"
#include "duvo/gfx/MouseInput.h"
#include "duvo/io/xDecompress.h"
#include "duvo/io/xFile.h"
#include "duvo/io/xSock.h"
#include "duvo/io/xSockQ.h"
#include "duvo/media/ResourceFileList.h"
#include "duvo/media/SharedConstants.h"
#include "duvo/media/SrfManager.h"
#include "duvo/media/VersionNumber.h"
#include "game/client/GameRoomSlot.h"
#include "game/core/Desktop.h"
#include "game/core/GameThreadState.h"
#include "game/core/xPump.h"
#include "game/net/GameProtocol.h"
#include "game/net/GameStatistics.h"
#include "game/net/PlayerDBService.h"
#include "game/net/WordFilter.h"
#include "game/screens/presentation/KeyboardFocus.h"
#include "game/screens/presentation/PictureLayer.h"
#include "game/screens/presentation/ScreenAlloc.h"
#include "game/screens/sound/SoundPlayer.h"
#include "game/screens/widgets/ButtonStyle.h"
#include "game/startup/DispatchClient.h"
#include "game/startup/ReadFileVersion.h"
#include "game/startup/StartupProgressDialog.h"
#include "game/startup/UpdateScript.h"
#include "plat/clock.h"
#include "plat/module.h"

namespace {
GameClient* gGameClient = nullptr;

// Layers Startup has brought up (bits of GameClient::layersUp_).
enum Layer : int16_t { kDesktop = 1, kFiles = 2, kDecompress = 4, kSockets = 8, kQueue = 16 };


constexpr int32_t kMaxSockets = 12;
constexpr int32_t kHttpQueues = 16;
constexpr long kHttpNotifyMs = 60000;
constexpr int32_t kResourceEntries = 200;
}  // namespace

GameClient* GetGameClient() { return gGameClient; }

// gGameClient is set before Startup so that GetGameClient already answers during it. xGuard turns
// a raise into a code, which lets the half-built client be deleted, and its layers stopped, before
// the same code is raised again.
XApplication* CreateGameClient() {
  GameClient* client = new (std::nothrow) GameClient;
  if (!client) xThrow(ERR_NO_MEMORY);
  gGameClient = client;
  const int16_t code = xGuard([&] { client->Startup(); });
  if (code != 0) {
    delete client;
    gGameClient = nullptr;
    xThrow(code);
  }
  return client;
}

GameClient::GameClient() : EventHandler(nullptr) {
  SetGameClientServices(this);
  SetScreenHost(this);
}

// Each bit of layersUp_ is set only after its layer's start call has returned. If xSockStartup
// raises, layersUp_ is 1 + 2 + 4 = 7, and the destructor cleans up just the desktop, files and
// decompression.
void GameClient::Startup() {
  xRandomSeed(plat::tickCount());
  xSuspendDesktop();
  layersUp_ |= kDesktop;
  xResetMilliseconds();
  xFileStartup(100);
  layersUp_ |= kFiles;
  // ".\" is the library's own folder; it goes on the search path resolved,
  // so that what is found there (the fonts above all, opened by the platform
  // by path) never depends on the process's current folder.
  xFileAddToSearchPath(xFileSpec(xResolvePath(".\\").c_str()));
  xDecompressStartup();
  layersUp_ |= kDecompress;
  xSockStartup(xGameThread().instance, 0x0101, &socketData_, kMaxSockets);
  layersUp_ |= kSockets;
  xSockQStartup(kHttpQueues, "", kHttpNotifyMs, -1);
  layersUp_ |= kQueue;

  ReadLibraryVersion();
  ChooseClientIni("", xGetCurrentFolder());
  ini_ = ReadClientIniSettings(*this);
  SetSoundOff(ini_.noSoundSupport ? 1 : 0);
  // The statistics keep no state before the first game: nothing to start.

  resources_ = xMadeOrRaise(new (std::nothrow) SrfManager(this));
  resources_->Reserve();
  (void)kResourceEntries;  // Reserve makes room for the game's 200 entries
  RegisterResourceFiles();
  (void)resources_->AddFile("Zantor(debug).exe", cResTypeFile, "Zantor(debug).exe", nullptr);
  programEntry_ = resources_->AddFile("Zantor.exe", cResTypeFile, "Zantor.exe", this);
  resources_->AddUser(programEntry_, this);

  pictureLayer_ = xMadeOrRaise(new (std::nothrow) PictureLayer(this, 1));
  pictureLayer_->Load(-1, crectDefaultBounds, 0, nullptr);
  SetBounds(::GetScreenBounds());

  const xString agent = GetUserAgent();
  dispatchClient_ = xMadeOrRaise(new (std::nothrow) DispatchClient(this));
  dispatchClient_->SetUserAgent(agent.c_str());
  update_ = xMadeOrRaise(new (std::nothrow) UpdateScript(this));
  update_->SetUserAgent(agent.c_str());
}

void GameClient::ReadLibraryVersion() {
  const std::string path = plat::moduleFileName(xGameThread().instance);
  int major = 0, minor = 0, build = 0, revision = 0;
  char description[256], comments[256], special[256];
  (void)::ReadFileVersion(path.c_str(), &major, &minor, &build, &revision, description, sizeof description, comments,
                          sizeof comments, special, sizeof special);
  SetVersion(major, minor, build, revision);
}

// Game objects go before the picture layer and the resources, and the layers stop in reverse order
// of their start. It also runs after a failed Startup, so each step must cope with parts that were
// never made.
GameClient::~GameClient() {
  // A client stopped during its start-up downloads takes its progress dialog
  // with it (the dialog's window would outlive the library otherwise).
  ProgressClose();
  WordFilter::Clear();
  DestroyButtonStyles();
  delete update_;
  update_ = nullptr;
  delete dispatchClient_;
  dispatchClient_ = nullptr;
  DestroyGameObjects();
  delete pictureLayer_;
  pictureLayer_ = nullptr;
  delete resources_;
  resources_ = nullptr;
  if (layersUp_ & kQueue) xSockQCleanup();
  if (layersUp_ & kSockets) xSockCleanup();
  if (layersUp_ & kDecompress) xDecompressCleanup();
  if (layersUp_ & kFiles) {
    xFileResetSearchPath();
    xFileCleanup();
  }
  if (layersUp_ & kDesktop) xResumeDesktop();
  if (GetScreenHost() == this) SetScreenHost(nullptr);
  if (GetGameClientServices() == this) SetGameClientServices(nullptr);
  if (gGameClient == this) gGameClient = nullptr;
}

void GameClient::Start() {
  // The game thread runs Start again after a pass that handled an error
  // (the lost server's rebuild leaves the loop that way): a client that has
  // started already keeps its state instead of downloading again mid-play.
  if (state_ != kCreated) return;
  // The result is not needed: with no dialog the Progress functions do nothing and the downloads
  // run all the same.
  StartupProgressDialog::Create(GetMainWindowHandle(), &ProgressNotifyProc, this);
  state_ = kDownloading;
  char local[1024];
  std::snprintf(local, sizeof local, "%s", xResolvePath("Dispatch.ini").c_str());
  VersionNumber expected(1, 0, 0, VersionNumber::kUnset);
  const xString version = expected.Format();
  Msg request = EventArgs::MakeDispatchRequest(ini_.dispatchHost.c_str(), ini_.dispatchPort, ini_.dispatchFile.c_str(),
                                               local, kProductCode, version.c_str());
  // The answer comes back as ET_DispatchDone, which starts the update script; ET_UpdateDone then
  // makes the game objects.
  PostEvent(dispatchClient_, request);
}

// Each object goes into its member as soon as it is made, so after a raise halfway
// DestroyGameObjects can delete what exists. The pumping in between lets window messages through,
// such as the timer that moves the progress bar during start-up.
void GameClient::CreateGameObjects() {
  playerDB_ = xMadeOrRaise(new (std::nothrow) PlayerDBService(this, true));
  protocol_ = xMadeOrRaise(new (std::nothrow) GameProtocol(this, true));
  // The service is attached to the protocol before Connect, so the link is in place when the
  // connection opens.
  playerDB_->Attach(*protocol_);
  protocol_->Connect();
  xPumpMessage();
  sound_ = xMadeOrRaise(GetSoundPlayer(this, 1));
  sound_->Start();
  xPumpMessage();
  focus_ = xMadeOrRaise(new (std::nothrow) KeyboardFocus(this, 1));
  mouse_ = xMadeOrRaise(new (std::nothrow) MouseInput(this, true));
  xPumpMessage();
  xRect bounds = GetBounds();
  // Centres a 640 x 480 room: bounds of 800 x 600 from 0,0 give left 80, top 60, right 720 and
  // bottom 540.
  const int16_t left = static_cast<int16_t>(bounds.left + (bounds.Width() - 640) / 2);
  const int16_t top = static_cast<int16_t>(bounds.top + (bounds.Height() - 480) / 2);
  gameRoom_ = MakeGameRoom(this, xRect{left, top, static_cast<int16_t>(left + 640), static_cast<int16_t>(top + 480)});
  xPumpMessage();
}

// Takes the objects down in reverse order and nulls each pointer, so a second call does nothing
// and the null tests in the event handler hold.
void GameClient::DestroyGameObjects() {
  delete gameRoom_;
  gameRoom_ = nullptr;
  delete mouse_;
  mouse_ = nullptr;
  delete focus_;
  focus_ = nullptr;
  delete sound_;
  sound_ = nullptr;
  // The connection and the link between these two are undone while both objects still exist.
  if (protocol_) protocol_->Disconnect();
  if (playerDB_) playerDB_->Detach();
  delete protocol_;
  protocol_ = nullptr;
  delete playerDB_;
  playerDB_ = nullptr;
}

// closePosted_ keeps repeated closes from posting more than one request; the handler clears it in
// the states where it drops the request.
void GameClient::Close() {
  if (IsQuitRequested() || closePosted_) return;
  closePosted_ = 1;
  PostEventCode(this, ET_CloseRequest);
}

void GameClient::Activate(int16_t active) {
  if (!sound_) return;
  if (active) {
    sound_->Resume();
  } else {
    sound_->Suspend();
  }
}

void GameClient::Escape() { SendEventCode(this, ET_EscapeKey); }

int16_t GameClient::IsFaceOffRoundActive() { return gameRoom_ ? GameRoomFaceOffRoundActive(gameRoom_) : 0; }

// Called from the dialog's OnCommand, so it posts instead of acting: the ET_CancelStartup handler
// closes and deletes that very dialog. While a room is being chosen or played, ET_Stop is posted
// instead, so the database service and the protocol are stopped in order. Codes other than 0 go
// straight back.
int32_t ProgressNotifyProc(int32_t code, int32_t, void* context) {
  if (code != 0) return code;
  auto* client = static_cast<GameClient*>(context);
  if (!client) return code;
  const int32_t state = client->GetState();
  switch (state) {
    case GameClient::kCreated:
    case GameClient::kDownloading:
    case GameClient::kObjectsStarted:
    case GameClient::kLoggingOn:
    case GameClient::kQuitting:
      client->PostEventCode(client, ET_CancelStartup);
      break;
    case GameClient::kChoosingRoom:
    case GameClient::kInRoom:
      client->PostEventCode(client, ET_Stop);
      break;
    default: {
      char subject[16];
      std::snprintf(subject, sizeof subject, "%d", state);
      xSetErrorSubject(subject);
      xThrow(ERR_STATE_PROGRESS);
    }
  }
  return code;
}
