#pragma once
// The start-up downloads as the game client runs them: a dispatch client and
// an update script under one recording parent that starts the script with a
// copy of the dispatch information, the resource manager with the game's
// files registered, the progress dialog (cancelled as the game client
// cancels it in its update state: ET_CancelStartup closes the dialog and
// quits), and a fresh program folder.

#include <memory>
#include <string>

#include "duvo/core/EventArgs.h"
#include "duvo/core/xErrorCodes.h"
#include "duvo/media/SrfManager.h"
#include "game/core/GameClientServices.h"
#include "game/startup/DispatchClient.h"
#include "game/startup/DispatchInfo.h"
#include "game/startup/StartupProgressDialog.h"
#include "game/startup/UpdateScript.h"
#include "support/DownloadRig.h"
#include "support/IniFile.h"
#include "support/IoTestFolder.h"
#include "support/ProgressDialogProbe.h"

// The game client's answer to the dialog's cancel in its update state: a
// queued ET_CancelStartup, handled at the next step, closes the dialog and
// quits the start-up.
class StartupCanceller : public EventHandler {
 public:
  explicit StartupCanceller(EventHandler* parent) : EventHandler(parent) {}
  int HandleEvent(Msg& event) override {
    if (event.GetCode() != ET_CancelStartup) return 0;
    ProgressClose();
    xThrow(ERR_QUIT);
    return 1;
  }
};

class UpdateRig {
 public:
  explicit UpdateRig(const std::string& name) : game(name) {
    game.write("Zant.ini", "[Client]\r\n");
    plat::flushProfileCache();
    GetGameClientServices()->SetClientIniPath(game.file("Zant.ini"));
    plat::ensureMessageQueue();
    StartupProgressDialog::Create(nullptr, &UpdateRig::onProgress, this);
    manager = std::make_unique<SrfManager>(&root);
    dispatch = std::make_unique<DispatchClient>(&root);
    dispatch->SetUserAgent("ZNT/1.0");
    update = std::make_unique<UpdateScript>(&root);
    update->SetUserAgent("ZNT/1.0");
    update->SetProgramFileSpec(xFileSpec(game.file("Zantor.so").c_str()));
    root.onMessage = [this](const Msg& m) {
      if (m.GetCode() != ET_DispatchDone) return;
      info = *static_cast<const DispatchInfo*>(EventArgs::PointerArg(m, 0));
      Msg start = EventArgs::MakePointer(ET_Start, &info);
      root.PostEvent(update.get(), start);
    };
  }
  ~UpdateRig() {
    update.reset();
    dispatch.reset();
    manager.reset();
    ProgressClose();
    progress_probe::pumpGame();
    GetGameClientServices()->SetClientIniPath("Zant.ini");
  }

  int32_t registerSrf(const std::string& name) { return manager->AddSrfFile(name.c_str(), game.file(name).c_str(), nullptr); }
  int32_t registerFile(const std::string& name) {
    return manager->AddFile(name.c_str(), "File", game.file(name).c_str(), nullptr);
  }
  void requestDispatch(uint16_t port, const char* path = "/zantor/dispatch/client/Dispatch.ini") {
    Msg request = EventArgs::MakeDispatchRequest("127.0.0.1", port, path, game.file("Dispatch.ini").c_str(), "ZNT",
                                                 "1.0.0");
    root.PostEvent(dispatch.get(), request);
  }
  // Starts the update script straight from a dispatch record naming one
  // content server and the script's path.
  void startUpdate(uint16_t port, const char* scriptPath) {
    info = DispatchInfo();
    info.contentServerCount = 1;
    info.contentServers[0].host = "127.0.0.1";
    info.contentServers[0].port = port;
    info.updateScriptPath = scriptPath;
    Msg start = EventArgs::MakePointer(ET_Start, &info);
    root.PostEvent(update.get(), start);
  }
  int16_t runUntil(const std::function<bool()>& done, int limitMs = 30000) { return runTree(root, done, limitMs); }

  // The dialog's callback: the player's cancel ends the start-up.
  static int32_t onProgress(int32_t code, int32_t, void* context) {
    auto* rig = static_cast<UpdateRig*>(context);
    rig->progressNotices.push_back(code);
    if (code == PROGRESS_CANCELLED) rig->root.PostEventCode(&rig->canceller, ET_CancelStartup);
    return code;
  }

  DownloadLayers layers;
  IoTestFolder game;
  RecordingParent root;
  StartupCanceller canceller{&root};
  std::vector<int32_t> progressNotices;
  std::unique_ptr<SrfManager> manager;
  std::unique_ptr<DispatchClient> dispatch;
  std::unique_ptr<UpdateScript> update;
  DispatchInfo info;
};
