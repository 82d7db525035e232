#pragma once
// ZEVloginMgr: logs the member in. On its own worker thread it runs the
// login loop: the Login dialog, the agreement and New Account dialog on
// request, AuthLogin with its retries and the shell's message for each
// result. On success it keeps the member's name, password and user id,
// remembers or forgets the password and tells the shell (WM_SHELL_LOGGED_IN).
// It also holds the one binding of ZEVauth, and every other part of the
// shell reaches the library only through its wrappers, which answer -13 for
// a missing entry point.
//
// Threads: the login loop and its dialogs run on the manager's thread;
// Authenticate also runs on the caller's thread for a password change, and
// the profile wrappers on the game sign-in and main threads. The flows never
// overlap (the library allows no overlapping calls). The credentials are
// guarded by a lock of their own.
//
// Nothing here writes a password, key or certificate to the log or a trace.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "ServerAddress.h"
#include "core/PasswordKey.h"
#include "core/ZEVworkerThread.h"
#include "login/AuthLibrary.h"
#include "login/DialogView.h"
#include "login/LoginShellSeam.h"
#include "login/ProfileService.h"
#include "login/RememberedPasswords.h"

namespace shell {

class ZEVloginMgr : public ZEVworkerThread, public PasswordBlockCipher, public ProfileService {
 public:
  // The shell's waits for the library file.
  static constexpr plat::DWORD kLibraryWaitMs = 180000;
  static constexpr plat::DWORD kAgreementWaitMs = 40000;
  static constexpr size_t kAgreementBytes = 15360;
  static constexpr const char* kAgreementFile = "eula.abc";

  // shell and dialogs outlive the manager; owner is the login dialogs'
  // owner window (null: none).
  ZEVloginMgr(LoginShellSeam& shell, DialogHost& dialogs, plat::HWND owner = nullptr);
  // Releases texts and servers, unloads the library, then stops the thread.
  ~ZEVloginMgr() override;

  // Stops a login thread that may still run (1000 ms), then starts the
  // login loop on a new one.
  void StartLoginThread();
  // Asks the login thread to stop and waits for it at least as long as the
  // library's own worker wait (and 2 s): a thread left inside AuthLogin
  // would come back to a manager and a library already gone. A thread in
  // a dialog ends within one pump, so the longer wait costs nothing there.
  bool Stop(plat::DWORD milliseconds);

  // Binds the library when it is not bound: waits up to waitMs for the
  // awaited file "ZEVauth.DLL" (-2 when it does not come or the shell
  // quits), loads it (-10), calls AuthInit (-13 when missing, else its
  // negative result) and hands over the directory servers (stopping at the
  // first negative result). 0 when bound already or everything succeeded.
  int LoadAuthLibrary(plat::DWORD waitMs);

  // Binds the library (180000 ms), then calls AuthLogin up to AuthAttempts
  // times (at least once) while it answers -2. On success keeps the
  // credentials (the new password when one was given), remembers or
  // forgets the password and stamps the login. Shows the shell's message
  // for the result (none for 0, -6 and -10, which the caller handles; -7
  // also asks the shell to quit) and returns it.
  int Authenticate(std::string_view member, std::string_view password, std::string_view community,
                   std::string_view newPassword, bool create);

  // Shows the agreement (eula.abc in the shell folder, at most 15360 bytes);
  // true when the member accepted it.
  bool ShowAgreement();

  // Wrappers of the entry points (arguments passed unchanged; -13 when the
  // entry point is missing). They never bind the library themselves.
  int PrivateDecrypt(const uint8_t* data, int length, uint8_t* out, int* size);
  int GetCertificate(uint8_t* out, int* size);
  int CreateProfile(uint8_t* record) override;
  int UpdateProfile(uint8_t* record, int* value) override;
  int ReadProfile(uint8_t* record, int* mask) override;
  int QueryProfile(int mask, int* result) override;

  // The password block under the key through AuthEncrypt / AuthDecrypt,
  // binding the library only when its file is there already (wait 0);
  // empty on any failure.
  std::vector<uint8_t> EncryptPassword(const PasswordKeyBytes& key, std::string_view password);
  std::string DecryptPassword(const PasswordKeyBytes& key, const std::vector<uint8_t>& bytes) override;

  void GetCredentials(std::string& member, std::string& password) const;
  std::string GetMemberName() const;
  uint32_t GetUserId() const;
  void SetCommunity(std::string community);
  std::string GetCommunity() const;
  void AddDirServer(const zevauth::ServerAddress& server);

  // The login loop; public for hosts that run it on a thread of their own.
  void LoginLoop();

 private:
  struct Attempt {
    int result;
    bool endsLoop;  // signed in, banned, or the thread is stopping
  };

  static plat::DWORD ThreadBody(void* self);
  // Authenticates what a dialog gave, with the updater told; posts the
  // logged-in notice on success.
  Attempt SignIn(const std::string& member, const std::string& password, bool create);
  // The shell is closing, or this is the login thread and it was asked to stop.
  bool StopRequested() const;
  // Runs a login-thread dialog; kStopped when the thread was asked to stop.
  int RunDialog(DialogLogic& dialog, bool foreground);
  void ReportResult(int result);
  void ShowNotRecognized();
  int CallLogin(const std::vector<uint8_t>& request, std::vector<uint8_t>& result);

  LoginShellSeam& shell_;
  DialogHost& dialogs_;
  plat::HWND owner_;
  AuthLibrary library_;
  std::vector<zevauth::ServerAddress> dirServers_;
  std::atomic<bool> closing_{false};
  std::atomic<plat::ThreadId> loginThread_{0};

  mutable std::mutex lock_;  // the texts below
  std::string community_;
  std::string memberName_;
  std::string password_;
  uint32_t userId_ = 0;
};

}  // namespace shell
