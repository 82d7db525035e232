/*
 * Runs the member's login on a thread of its own and passes the authentication library's calls on
 * to the shell. The thread loops over the Login and New Account dialogs; SignIn hands their texts
 * to Authenticate, which loads the library, tries the login and, on success, keeps the credentials
 * and has the password and stamp stored. lock_ guards the user id, member name, password and
 * community. Directory servers must be added before the library is first loaded, as they are
 * handed over only then.
 */
#include "login/ZEVloginMgr.h"

#include <string.h>

#include <algorithm>
#include <cstdio>

#include "core/ShellFolder.h"
#include "core/ShellLog.h"
#include "core/ShellMessageBox.h"
#include "core/ShellSettings.h"
#include "core/ShellStrings.h"
#include "login/AuthRecords.h"
#include "login/LoginControlIds.h"
#include "login/PasswordBlock.h"
#include "login/ZEVaccountDlg.h"
#include "login/ZEVloginDlg.h"
#include "login/ZEVpolicyDlg.h"
#include "plat/fileio.h"
#include "plat/queue.h"
#include "plat/thread.h"

namespace shell {
namespace {

// The LibraryRefused and AuthErrorCode strings are used as formats and take arguments; the others
// are shown as plain text.
enum LoginString : plat::UINT {
  kStringUserExistsAtLogin = 132,
  kStringNotRecognized = 133,
  kStringLibraryRefused = 199,
  kStringCapsLock = 134,
  kStringCreateHint = 135,
  kStringNameTaken = 136,
  kStringNotFoundAtCreate = 137,
  kStringRefused = 138,
  kStringNoServer = 139,
  kStringBanned = 140,
  kStringAuthErrorCode = 141,
  kStringAuthError = 142,
};

void Inform(int kind, plat::UINT id) { ShellMessageBox(plat::MB_OK, kind, "%s", LoadShellString(id).c_str()); }

}  // namespace

ZEVloginMgr::ZEVloginMgr(LoginShellSeam& shell, DialogHost& dialogs, plat::HWND owner)
    : shell_(shell), dialogs_(dialogs), owner_(owner) {}

ZEVloginMgr::~ZEVloginMgr() {
  // The thread goes before the library: a login thread inside AuthLogin
  // when the shell closes must not find the library unloaded under it.
  closing_ = true;
  // closing_ already makes StopRequested true on every thread. Stop raises the 1000 ms to the
  // library's worker wait.
  Stop(1000);
  dirServers_.clear();
  library_.Unload();
  std::lock_guard guard(lock_);
  std::fill(password_.begin(), password_.end(), '\0');
}

// The wait allowed is at least the authentication timeout plus 2 s: with 40 s, a caller asking for
// 1000 ms gets 42000 ms. A timeout of 0 or less counts as 1 s, giving 3000 ms.
bool ZEVloginMgr::Stop(plat::DWORD milliseconds) {
  // An AuthLogin in progress ends within the library's own worker wait (no
  // further attempt is made once the stop is asked for). Whether the thread
  // is inside it cannot be read safely from here: the library may be
  // loading on the login thread this moment.
  const plat::DWORD workerWaitMs = static_cast<plat::DWORD>(std::max(GetAuthTimeout(), 1)) * 1000u + 2000u;
  // A message box the login thread shows waits for the member; its loop
  // ends on WM_QUIT, as the login dialogs end on the stop itself.
  if (const plat::ThreadId thread = loginThread_; thread && IsRunning())
    (void)plat::postThreadMessage(thread, plat::WM_QUIT, 0, 0);
  return ZEVworkerThread::Stop(std::max(milliseconds, workerWaitMs));
}

void ZEVloginMgr::StartLoginThread() {
  // Ends a former login thread first, which can block the caller for as long as Stop allows.
  Stop(1000);
  Start(&ZEVloginMgr::ThreadBody, this);
}

plat::DWORD ZEVloginMgr::ThreadBody(void* self) {
  auto* manager = static_cast<ZEVloginMgr*>(self);
  // Set before the loop, because StopRequested compares against it and Stop posts its WM_QUIT to
  // it.
  manager->loginThread_ = plat::currentThreadId();
  manager->LoginLoop();
  manager->SignalDone();
  return 0;
}

// closing_ counts for any caller. The thread's own stop flag is asked only on the login thread,
// since elsewhere it would speak of a different thread.
bool ZEVloginMgr::StopRequested() const {
  return closing_ || (plat::currentThreadId() == loginThread_ && !ZEVworkerThread::CurrentThreadShouldRun());
}

int ZEVloginMgr::LoadAuthLibrary(plat::DWORD waitMs) {
  if (library_.IsBound()) return 0;
  const int32_t timeout = GetAuthTimeout();
  // Integer divisions before the multiplications: 40 s gives 10, 30 and 40 s.
  const std::vector<uint8_t> record =
      MakeAuthInitRecord(AuthLibrary::kModuleName, static_cast<uint32_t>(timeout / 4 * 1000),
                         static_cast<uint32_t>(3 * timeout / 4 * 1000), static_cast<uint32_t>(timeout * 1000));
  // This -2 equals the login result that Authenticate retries, but a failed load never enters that
  // loop; ReportResult shows the same notice for both.
  if (!shell_.WaitForFile(AuthLibrary::kModuleName, waitMs) || shell_.IsQuitting()) return -2;
  int result = library_.Load(record.data(), shell_.ModuleLoader());
  if (result < 0) return result;
  for (const zevauth::ServerAddress& server : dirServers_) {
    char text[300];
    std::snprintf(text, sizeof text, "%s:%d", server.host.c_str(), server.port);
    result = library_.Entries().addDirServer ? library_.Entries().addDirServer(text) : -13;
    if (result < 0) break;
  }
  return result;
}

// -13 stands for an entry the library does not offer, here and in the wrappers below; ReportResult
// treats it as a general error.
int ZEVloginMgr::CallLogin(const std::vector<uint8_t>& request, std::vector<uint8_t>& result) {
  const auto login = library_.Entries().login;
  return login ? login(request.data(), result.data()) : -13;
}

// Returns the load's or the last attempt's result, 0 meaning logged in. The credentials change
// only on 0, so a failed login leaves the former member's in place.
int ZEVloginMgr::Authenticate(std::string_view member, std::string_view password, std::string_view community,
                              std::string_view newPassword, bool create) {
  int result = LoadAuthLibrary(kLibraryWaitMs);
  if (result >= 0) {
    std::vector<uint8_t> request = MakeAuthLoginRequest(member, password, community, newPassword, create);
    std::vector<uint8_t> reply = MakeAuthLoginResult();
    // A setting of 0 or less still gives one attempt.
    const int attempts = std::max(GetAuthAttempts(), 1);
    for (int attempt = 1; attempt <= attempts; ++attempt) {
      result = CallLogin(request, reply);
      WriteShellLog("Authentication of " + std::string(member) + ", attempt " + std::to_string(attempt) +
                    ": result " + std::to_string(result));
      // Only -2 is worth another attempt: with three allowed, -2, -2, -8 uses all three, while a
      // first -8 ends at once. A stop asked for during the call also prevents the next one.
      if (result != -2 || StopRequested()) break;
    }
    // The request was built from the passwords, so it is wiped whatever the result.
    WipeBytes(request);
    if (result == 0) {
      // After a password change the new password is the one that the next login needs.
      std::string kept(newPassword.empty() ? password : newPassword);
      {
        // Covers just the shared fields; the secret store and the registry are written after it is
        // released, so readers do not wait for them.
        std::lock_guard guard(lock_);
        userId_ = LoginResultUserId(reply);
        memberName_ = std::string(member);
        std::fill(password_.begin(), password_.end(), '\0');
        password_ = kept;
      }
      // forget is true, so with RememberPass off a successful login removes a password stored
      // earlier.
      StorePlayerPassword(member, kept, true);
      StampPlayerLogin(member);
      explicit_bzero(kept.data(), kept.size());
    }
  }
  if (!library_.IsBound() && !library_.LoadFailure().empty()) {
    // Without its library nobody can log in: asking for the password again
    // would only repeat the refusal. The member is told which file and why.
    const std::string format = LoadShellString(kStringLibraryRefused);
    ShellMessageBox(plat::MB_OK, kMessageError, format.c_str(), library_.LoadedName().c_str(),
                    library_.LoadFailure().c_str());
    shell_.RequestQuit();
    return result;
  }
  // A shell closing while the library worked hears nothing more of it.
  if (!StopRequested()) ReportResult(result);
  return result;
}

// Words the outcomes that are the same for both dialogs. -6 and -10 stay silent because LoginLoop
// has a different text for each dialog. -7 also ends the shell, and the notices for refusals and
// -2 are left out while it is quitting.
void ZEVloginMgr::ReportResult(int result) {
  switch (result) {
    case 0:
    case -6:
    case -10:
      return;  // the caller decides
    case -8:
    case -9:
    case -11:
      if (!shell_.IsQuitting()) Inform(kMessageInformation, kStringRefused);
      return;
    case -2:
      if (!shell_.IsQuitting()) Inform(kMessageInformation, kStringNoServer);
      return;
    case -7:
      Inform(kMessageError, kStringBanned);
      shell_.RequestQuit();
      return;
    case -3:
    case -4:
    case -5:
    case -12:
      ShellMessageBox(plat::MB_OK, kMessageError, LoadShellString(kStringAuthErrorCode).c_str(), result);
      return;
    default:
      Inform(kMessageError, kStringAuthError);
      return;
  }
}

// The host keeps asking the lambda while the dialog is open, so a stop closes it without the
// member's doing.
int ZEVloginMgr::RunDialog(DialogLogic& dialog, bool foreground) {
  return dialogs_.RunModeless(dialog, owner_, foreground, [this] { return !StopRequested(); });
}

void ZEVloginMgr::ShowNotRecognized() {
  std::string text = LoadShellString(kStringNotRecognized);
  if (shell_.IsCapsLockOn()) text += LoadShellString(kStringCapsLock);
  text += "  " + LoadShellString(kStringCreateHint);
  ShellMessageBox(plat::MB_OK, kMessageInformation, "%s", text.c_str());
}

// endsLoop is true after a success, a -7, a stop or a library that failed to load. Other results,
// such as -10, leave the loop running for another try. The authenticating state also spans the
// notices that Authenticate shows.
ZEVloginMgr::Attempt ZEVloginMgr::SignIn(const std::string& member, const std::string& password, bool create) {
  shell_.SetAuthenticating(true);
  const int result = Authenticate(member, password, GetCommunity(), "", create);
  shell_.SetAuthenticating(false);
  if (result == 0) {
    shell_.PostLoggedIn();
    return {result, true};
  }
  return {result, result == -7 || StopRequested() || !library_.LoadFailure().empty()};
}

// newAccount picks the dialog of the next round. It stays set after a failed creation, so New
// Account comes up again; cancelling there leads back to Login.
void ZEVloginMgr::LoginLoop() {
  bool newAccount = false;
  while (!StopRequested()) {
    if (!newAccount) {
      ZEVloginDlg dialog(this, GetMemberName());
      const int choice = RunDialog(dialog, true);
      // Asked before the choice is read, since a stop ends the dialog without a decision by the
      // member.
      if (StopRequested()) return;
      if (choice == DialogHost::kNoWindow) {
        // Without its dialog nobody can log in: showing it again would only
        // spin. The shell ends, as when the member cancels.
        WriteShellLog("The Login dialog could not be shown.");
        shell_.RequestQuit();
        return;
      }
      if (choice == 1) {
        const Attempt attempt = SignIn(dialog.GetMemberName(), dialog.GetPassword(), false);
        if (attempt.endsLoop) return;
        if (attempt.result == -10) ShowNotRecognized();
        if (attempt.result == -6) Inform(kMessageError, kStringUserExistsAtLogin);
      } else if (choice == 2) {
        shell_.RequestQuit();
        return;
      } else if (choice == login_ids::kNewAccountResult) {
        // New Account opens only after the agreement is accepted; otherwise Login is shown again.
        if (ShowAgreement()) newAccount = true;
      }
    } else {
      ZEVaccountDlg dialog;
      const int choice = RunDialog(dialog, false);
      if (StopRequested()) return;
      if (choice == 1) {
        const Attempt attempt = SignIn(dialog.GetMemberName(), dialog.GetPassword(), true);
        if (attempt.endsLoop) return;
        if (attempt.result == -10) Inform(kMessageError, kStringNotFoundAtCreate);
        if (attempt.result == -6) Inform(kMessageInformation, kStringNameTaken);
      } else if (choice == 2 || choice == DialogHost::kNoWindow) {
        // When New Account cannot be shown, Login gets its turn, and a missing window there ends
        // the shell.
        newAccount = false;
      }
    }
  }
}

bool ZEVloginMgr::ShowAgreement() {
  (void)shell_.WaitForFile(kAgreementFile, kAgreementWaitMs);
  plat::File file;
  // Decides alone whether the agreement is there; the outcome of the wait above is not used.
  // Without the file there is no consent.
  if (file.open(GetShellFolder() + kAgreementFile, plat::FileMode::read) != 0) return false;
  std::string agreement(kAgreementBytes, '\0');
  // Shrinks the buffer to the bytes read, so no zero padding is shown; a file longer than
  // kAgreementBytes is cut there.
  agreement.resize(file.read(agreement.data(), agreement.size()).bytes);
  ZEVpolicyDlg dialog(std::move(agreement));
  // Only 1 is consent: cancelling, a stop or a missing window all give false.
  return RunDialog(dialog, false) == 1;
}

// This and the calls down to QueryProfile do not load the library themselves, unlike
// EncryptPassword and DecryptPassword.
int ZEVloginMgr::PrivateDecrypt(const uint8_t* data, int length, uint8_t* out, int* size) {
  const auto entry = library_.Entries().privateDecrypt;
  return entry ? entry(data, length, out, size) : -13;
}

int ZEVloginMgr::GetCertificate(uint8_t* out, int* size) {
  const auto entry = library_.Entries().getCertificate;
  return entry ? entry(out, size) : -13;
}

int ZEVloginMgr::CreateProfile(uint8_t* record) {
  const auto entry = library_.Entries().createProfile;
  return entry ? entry(record) : -13;
}

int ZEVloginMgr::UpdateProfile(uint8_t* record, int* value) {
  const auto entry = library_.Entries().updateProfile;
  return entry ? entry(record, value) : -13;
}

int ZEVloginMgr::ReadProfile(uint8_t* record, int* mask) {
  const auto entry = library_.Entries().readProfile;
  return entry ? entry(record, mask) : -13;
}

int ZEVloginMgr::QueryProfile(int mask, int* result) {
  const auto entry = library_.Entries().queryProfile;
  return entry ? entry(mask, result) : -13;
}

// Asks for the size with a null output first, then encrypts into a buffer of that size. Any
// failure gives an empty result.
std::vector<uint8_t> ZEVloginMgr::EncryptPassword(const PasswordKeyBytes& key, std::string_view password) {
  std::vector<uint8_t> block = BuildPasswordBlock(password);
  std::vector<uint8_t> out;
  if (LoadAuthLibrary(0) >= 0 && library_.Entries().encrypt) {
    const auto encrypt = library_.Entries().encrypt;
    const int keyLength = static_cast<int>(key.size()), length = static_cast<int>(block.size());
    int size = 0;
    if (encrypt(key.data(), keyLength, block.data(), length, nullptr, &size) >= 0 && size > 0) {
      out.resize(static_cast<size_t>(size));
      // The size may shrink in the second call: 32 announced and 24 written leaves 24 bytes. A
      // size beyond the buffer discards the result.
      if (encrypt(key.data(), keyLength, block.data(), length, out.data(), &size) != 0 || size < 0 ||
          static_cast<size_t>(size) > out.size()) {
        out.clear();
      } else {
        out.resize(static_cast<size_t>(size));
      }
    }
  }
  // Reached on success and failure alike, so the plain block does not outlive the call.
  WipeBytes(block);
  return out;
}

std::string ZEVloginMgr::DecryptPassword(const PasswordKeyBytes& key, const std::vector<uint8_t>& bytes) {
  if (bytes.empty() || LoadAuthLibrary(0) < 0 || !library_.Entries().decrypt) return {};
  std::vector<uint8_t> plain(bytes.size(), 0);
  // Goes in as the buffer's capacity and comes back as the plain length, which is checked before
  // the block is parsed.
  int size = static_cast<int>(plain.size());
  const int result = library_.Entries().decrypt(key.data(), static_cast<int>(key.size()), bytes.data(),
                                                static_cast<int>(bytes.size()), plain.data(), &size);
  std::string password;
  if (result >= 0 && size >= 0 && static_cast<size_t>(size) <= plain.size()) {
    // A block that does not parse leaves the password empty, which LoadPlayerPassword takes as
    // unreadable and so keeps the old value.
    if (auto parsed = ParsePasswordBlock(plain.data(), static_cast<size_t>(size))) password = std::move(*parsed);
  }
  WipeBytes(plain);
  return password;
}

// Copies both under one lock, so name and password belong to the same login; two separate reads
// could mix two members.
void ZEVloginMgr::GetCredentials(std::string& member, std::string& password) const {
  std::lock_guard guard(lock_);
  member = memberName_;
  password = password_;
}

std::string ZEVloginMgr::GetMemberName() const {
  std::lock_guard guard(lock_);
  return memberName_;
}

uint32_t ZEVloginMgr::GetUserId() const {
  std::lock_guard guard(lock_);
  return userId_;
}

// Takes effect with the next SignIn, which reads the community once for all its attempts.
void ZEVloginMgr::SetCommunity(std::string community) {
  std::lock_guard guard(lock_);
  community_ = std::move(community);
}

std::string ZEVloginMgr::GetCommunity() const {
  std::lock_guard guard(lock_);
  return community_;
}

// Takes no lock, so it must not run while a login thread may be loading the library.
void ZEVloginMgr::AddDirServer(const zevauth::ServerAddress& server) { dirServers_.push_back(server); }

}  // namespace shell
