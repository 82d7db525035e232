#pragma once
// ShellCore: the shell's process-wide state: the hidden shell window through
// which worker threads hand events to the main thread, the accelerators, the
// pumps and the quit flag, the values of shell.cfg, the fetch of the
// configuration files, and the table of files other code waits for.
//
// One ShellCore lives in the application object; the plain functions below
// reach it from any thread (they do nothing, or answer the default, while
// none exists). shell.cfg values are written once at start-up and only read
// afterwards.
//
// Threads: Init, Run, PumpMessages, the window and WriteFetchedFiles belong
// to the main thread; ExpectFile, SignalFile and WaitForFile's event are
// safe from any thread.
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/FileListEntry.h"
#include "core/FileRequest.h"
#include "core/ShellConfig.h"
#include "core/ShellCoreSeams.h"
#include "core/ShellLog.h"
#include "html/DownloadQueue.h"
#include "plat/accelerators.h"
#include "plat/instance_lock.h"
#include "plat/sync.h"
#include "plat/types.h"

namespace html {
class HTTPRequest;
}

namespace shell {

// Messages of the hidden shell window.
enum ShellWindowMessage : plat::UINT {
  WM_SHELL_QUIT = 0x400 + 2,
  WM_SHELL_DOWNLOADS_DONE = 0x400 + 3,
  WM_SHELL_LOGGED_IN = 0x400 + 4,
  WM_SHELL_SHOW_MAIN = 0x400 + 8,
  WM_SHELL_ENABLE_DISPLAY = 0x400 + 9,
};

// The command "?" and "/" give, through the accelerator table of that
// number in the program's resources.
inline constexpr int kHelpCommand = 104;
inline constexpr plat::UINT kAcceleratorTable = 109;
// The self-updater's lock: while it is held the shell refuses to start.
inline constexpr const char* kShellUpdateLock = "ShellUpdate";

class ShellCore {
 public:
  struct Seams {
    ShellApplicationSeam* application = nullptr;  // default: ShellApplicationSeam's defaults
    // Makes the login manager (Init step 7); none: the core runs without one.
    std::function<std::unique_ptr<LoginManagerSeam>()> makeLoginManager;
  };

  ShellCore();
  explicit ShellCore(Seams seams);
  ~ShellCore();
  ShellCore(const ShellCore&) = delete;
  ShellCore& operator=(const ShellCore&) = delete;

  // The one core of the process (null when none).
  static ShellCore* Current();

  // Start-up (see the steps in ShellCore.cpp); false after it has told the
  // user why.
  bool Init(plat::HINSTANCE instance, const std::string& configURL);
  // While not quitting: pump, then 20 ms. 0.
  int Run();
  // Takes every waiting message of the calling thread; false at once for
  // WM_QUIT (after asking to quit). Then writes one fetched file.
  bool PumpMessages();

  void FetchConfigFile(const std::string& name);
  void WriteFetchedFiles();
  void ExpectFile(const std::string& name);
  void SignalFile(const std::string& name);
  void SignalFileEntry(const FileListEntry& entry);
  // True once the awaited file arrived (at once for a name never expected);
  // false when quitting or after milliseconds. Pumps meanwhile.
  bool WaitForFile(const std::string& name, plat::DWORD milliseconds);

  // Reads the shell folder's shell.cfg into the stored values and hands the
  // directory servers to the login manager.
  void ParseShellConfig();

  void RequestQuit();
  bool IsQuitting() const { return quitting_; }
  bool IsLoggedIn() const { return loggedIn_; }
  plat::HWND Window() const { return hiddenWindow_; }
  plat::HINSTANCE Instance() const { return instance_; }
  const std::string& ConfigURL() const { return configURL_; }
  const ShellConfig& Config() const { return config_; }
  ShellConfig& MutableConfig() { return config_; }
  ShellApplicationSeam& Application() { return *application_; }

  // The hidden window's class name and title.
  static std::string WindowClassName();
  static std::string WindowTitle();

 private:
  static plat::LRESULT WndProc(plat::HWND, plat::UINT, plat::WPARAM, plat::LPARAM);
  plat::LRESULT HandleMessage(plat::HWND, plat::UINT, plat::WPARAM, plat::LPARAM);
  void OnDestroy();
  void StopLogin();
  bool FailInit();
  static std::string AwaitedKey(const std::string& name);
  // Keeps a fetched manifest only when it verifies; a failed fetch keeps the
  // old one unless the server answered 404. Signals the name either way.
  void KeepFetchedManifest(const std::string& name, const html::HTTPRequest& request, const std::string& body);

  Seams seams_;
  ShellApplicationSeam defaultApplication_;
  ShellApplicationSeam* application_;
  plat::HINSTANCE instance_ = nullptr;
  std::atomic<plat::HWND> hiddenWindow_{nullptr};
  bool classRegistered_ = false;
  plat::InstanceLock instanceLock_;
  // Table 109 of the program's resources: "?" and "/" give command 104.
  plat::HACCEL accelerators_ = nullptr;

  mutable plat::CriticalSection awaitedLock_;
  std::map<std::string, FileRequest> awaited_;

  std::shared_ptr<ShellLog> log_;
  std::unique_ptr<html::DownloadQueue> fetchQueue_;
  std::map<html::HTTPRequest*, std::string> fetchMap_;
  plat::CriticalSection fetchLock_;
  std::unique_ptr<LoginManagerSeam> loginMgr_;

  ShellConfig config_;
  std::string configURL_;
  std::atomic<bool> quitting_{false};
  std::atomic<bool> loggedIn_{false};
};

// The plain functions on the process's core.
void RequestQuit();
bool IsQuitting();
plat::HINSTANCE ShellGetInstance();
plat::HWND ShellGetWindow();
plat::HWND ShellGetOwnerWindow();
bool ShellIsLoggedIn();
void ShellShowWindow(bool show);
void ShellBringToFront();
void ShellSignalFile(const std::string& name);
void ShellSignalFileEntry(const FileListEntry& entry);
int ShellGetWidth();
int ShellGetHeight();
bool ShellIsFullScreen();
void ShellSetFullScreen(bool on);
bool ShellIsNoResize();
bool ShellUseMovies();
int ShellGetBannerFrequency();
const std::vector<ServerAddress>& ShellGetUpdateServers();
const std::string& ShellGetDisplayURL();
const std::string& ShellGetSponsorTags();
const std::string& ShellGetBannerTags();
const std::string& ShellGetAdServer();
const std::string& ShellGetShellVersion();
const std::string& ShellGetDefaultEndPage();
const std::string& ShellGetUpdateBase();
const std::string& ShellGetReqFields();
const std::string& ShellGetReadFields();

}  // namespace shell
