// The game sign-in thread (after the login manager authenticated the
// member), and the two exported dialogs.
#include "app/ShellApp.h"
#include "app/ShellAppSeams.h"
#include "app/StartupMilestones.h"
#include "core/ShellMessageBox.h"
#include "core/ShellStrings.h"
#include "login/PasswordChange.h"
#include "login/ProfileCheck.h"
#include "login/ProfileFields.h"
#include "plat/sync.h"
#include "plat/window.h"

namespace shell {

void ShellApp::GameLoginThread() {
  if (!loginMgr_) return;
  // A status step shows its text only once the downloads no longer do.
  auto status = [this](int id) {
    if (downloadsDone_) updater_.SetStatus(LoadShellString(id), " ");
  };
  auto quitWith = [](int id) {
    const std::string text = LoadShellString(id);
    ShellMessageBox(plat::MB_OK, kMessageError, "%s", text.c_str());
    RequestQuit();
  };

  // 1-6. The member's profile (its failures show their message and quit).
  LogMilestone("The member is logged in; checking the profile.");
  const int32_t readMask = ProfileFields::ParseFieldList(ShellGetReadFields());
  if (CheckMemberProfile(*loginMgr_, TheProfileFields(), options_.dialogs->Host(), *loginSeam_, readMask) !=
      ProfileCheckOutcome::kContinue)
    return;

  // 7-8. The start page's game frame.
  status(193);
  if (!gameFrameHook_.WaitForAttach()) {
    if (!IsQuitting()) quitWith(194);
    return;
  }

  // 9. The required downloads.
  status(190);
  if (!downloadsDone_) {
    plat::HANDLE events[2] = {downloadsDoneEvent_, abort_};
    if (plat::waitForMultipleObjects(2, events, false, plat::INFINITE) != plat::WAIT_OBJECT_0) return;
  }

  // 10-12. Into the game.
  if (gameFrameHook_.Login() != 0) {
    quitWith(189);
    return;
  }
  const std::string product = gameFrameHook_.GetProductName();
  if (!product.empty())
    if (plat::HWND main = mainWindow_) plat::setWindowText(main, product);
  if (downloadsDone_) updater_.RefreshStatus();

  // 13.
  if (options_.gameLoginPauseMs && plat::waitForSingleObject(abort_, options_.gameLoginPauseMs) == plat::WAIT_OBJECT_0)
    return;
  OnGameLoggedIn();
}

int ShellApp::EditProfile() {
  if (!loginMgr_) return -13;
  return ::shell::EditProfile(*loginMgr_, TheProfileFields(), options_.dialogs->Host());
}

void ShellApp::ChangePassword() {
  if (!loginMgr_) return;
  ::shell::ChangePassword(*loginMgr_, options_.dialogs->Host(), mainWindow_);
}

}  // namespace shell
