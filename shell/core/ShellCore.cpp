#include "core/ShellCore.h"

#include <cctype>
#include <cstdlib>
#include <ctime>

#include "core/ConfigLines.h"
#include "core/HttpUrl.h"
#include "core/ShellFolder.h"
#include "core/ShellLog.h"
#include "core/ShellManifest.h"
#include "core/ShellMessageBox.h"
#include "core/ShellStrings.h"
#include "core/ShellVersion.h"
#include "core/UninstallEntry.h"
#include "html/HTTPRequest.h"
#include "html/HTTPRequestMgr.h"
#include "plat/clock.h"
#include "plat/cursor.h"
#include "plat/fileio.h"
#include "plat/gdi.h"
#include "plat/messages.h"
#include "plat/metrics.h"
#include "plat/path.h"
#include "plat/queue.h"
#include "plat/thread.h"
#include "plat/window.h"

namespace shell {
namespace {

std::atomic<ShellCore*> current{nullptr};

constexpr plat::DWORD kHiddenStyle = plat::WS_CAPTION | plat::WS_SYSMENU | plat::WS_MINIMIZEBOX;

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The manifest is not a file the shell needs to start: without it the shell
// goes on and only refuses what it would have checked.
bool IsOptionalConfigFile(const std::string& name) { return Lower(name) == Lower(kManifestFile); }

}  // namespace

void ShellApplicationSeam::ReportFileError(const std::string& name, const std::string& reason) {
  const std::string format = LoadShellString(130);
  ShellMessageBox(plat::MB_OK, kMessageError, format.c_str(), name.c_str(), reason.c_str());
  ::shell::RequestQuit();
}

ShellCore::ShellCore() : ShellCore(Seams{}) {}

ShellCore::ShellCore(Seams seams) : seams_(std::move(seams)) {
  application_ = seams_.application ? seams_.application : &defaultApplication_;
  accelerators_ = plat::loadAccelerators(nullptr, kAcceleratorTable);
  ShellCore* expected = nullptr;
  current.compare_exchange_strong(expected, this);
}

ShellCore::~ShellCore() {
  if (hiddenWindow_) plat::destroyWindow(hiddenWindow_);
  StopLogin();
  {
    plat::CriticalSectionGuard guard(fetchLock_);
    for (auto& [request, name] : fetchMap_) html::HTTPRequestMgr::Global().ReleaseRequest(request);
    fetchMap_.clear();
    fetchQueue_.reset();
  }
  if (classRegistered_) plat::unregisterClass(WindowClassName(), instance_);
  InstallShellLog(nullptr);
  ShellCore* expected = this;
  current.compare_exchange_strong(expected, nullptr);
}

ShellCore* ShellCore::Current() { return current.load(); }

std::string ShellCore::WindowClassName() { return LoadShellString(109) + "WNDCLASS"; }

std::string ShellCore::WindowTitle() {
  std::string title = LoadShellString(kStringShellName);
  if (const std::string version = GetShellVersion(); !version.empty()) title += " " + version;
  return title;
}

bool ShellCore::FailInit() {
  const std::string text = LoadShellString(182);
  ShellMessageBox(plat::MB_OK, kMessageError, "%s", text.c_str());
  return false;
}

bool ShellCore::Init(plat::HINSTANCE instance, const std::string& configURL) {
  // 1. The state every later step uses.
  html::HTTPRequestMgr::Global().SetOnline(false);
  configURL_ = configURL;
  instance_ = instance;
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  log_ = std::make_shared<ShellLog>();

  // 2. One copy at a time. Two starts racing would both miss each other's
  // window, so the instance lock decides first; the window test stays for
  // the copy that holds it.
  const std::string className = WindowClassName(), title = WindowTitle();
  instanceLock_ = plat::InstanceLock::acquire(className);
  // The running copy's window, in this process or another of the user's.
  plat::HWND other = plat::findWindow(className, title);
  // A lock folder that cannot be used is no other copy: the start goes on.
  if (instanceLock_.error() == plat::INSTANCE_LOCK_ALREADY_HELD || other) {
    const std::string text = LoadShellString(191);
    ShellMessageBox(plat::MB_OK, kMessageError, "%s", text.c_str());
    if (other) ForceForeground(other);
    instanceLock_.release();
    return false;
  }

  // 3. Class, folders, uninstall entry, log.
  plat::WindowClass windowClass;
  windowClass.style = plat::CS_HREDRAW | plat::CS_VREDRAW;
  windowClass.windowProc = &ShellCore::WndProc;
  windowClass.instance = instance;
  windowClass.cursor = plat::loadCursor(nullptr, plat::IDC_ARROW);
  windowClass.background = plat::getSysColorBrush(plat::COLOR_WINDOW);
  windowClass.className = className;
  classRegistered_ = plat::registerClass(windowClass) != 0;
  if (GetShellFolder().empty()) SetShellFolder(plat::programFolder());
  html::HTTPRequestMgr::Global().SetCacheDir(GetShellFolder() + "Cache/");
  WriteUninstallEntryAtStart();
  log_->Open();
  InstallShellLog(log_);
  if (ManifestKeyIsTestbeds())
    WriteShellLog("Warning: this build checks updates with the testbed's manifest key, whose private half is "
                  "published (build setting ZEV_SHELL_MANIFEST_VKEY_DER): anyone can sign what it installs.");

  // 4. The hidden window.
  hiddenWindow_ = plat::createWindow(plat::WS_EX_CLIENTEDGE, className, title, kHiddenStyle, plat::CW_USEDEFAULT,
                                     plat::CW_USEDEFAULT, 200, 100, ShellGetOwnerWindow(), nullptr, instance, this);
  if (!hiddenWindow_) return FailInit();

  // 5. Not while the self-updater runs.
  if (plat::instanceLockIsHeld(kShellUpdateLock)) {
    const std::string text = LoadShellString(196);
    ShellMessageBox(plat::MB_OK, kMessageError, "%s", text.c_str());
    return false;
  }

  // 6. The window's size.
  // Its client area is 43 horizontal dialog base units wide and 76 vertical
  // ones divided by 16 high; the frame of its style comes around that.
  const plat::LONG units = plat::getDialogBaseUnits();
  plat::RECT size{0, 0, 43 * (units & 0xFFFF), 76 * ((units >> 16) & 0xFFFF) / 16};
  plat::adjustWindowRectEx(&size, kHiddenStyle, 0, plat::WS_EX_CLIENTEDGE);
  plat::setWindowPos(hiddenWindow_, nullptr, 0, 0, size.right - size.left, size.bottom - size.top,
                     plat::SWP_NOMOVE | plat::SWP_NOZORDER | plat::SWP_NOREDRAW);

  // 7. The login manager, the configuration fetch and the awaited files.
  if (!loginMgr_ && seams_.makeLoginManager) loginMgr_ = seams_.makeLoginManager();
  fetchQueue_ = std::make_unique<html::DownloadQueue>();
  FetchConfigFile("shell.cfg");
  FetchConfigFile("files.lst");
  FetchConfigFile("manifest.sig");
  for (const char* name : {"shell.cfg", "files.lst", "eula.abc", "ZEVAuth.dll", kManifestFile}) ExpectFile(name);
  // The log never holds a query, which may carry a member's data.
  WriteShellLog("Configuration URL: " + configURL_.substr(0, configURL_.find('?')));
  return true;
}

int ShellCore::Run() {
  while (!quitting_) {
    PumpMessages();
    plat::sleepMilliseconds(20);
  }
  return 0;
}

bool ShellCore::PumpMessages() {
  plat::MSG msg;
  while (plat::peekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) {
    if (msg.message == plat::WM_QUIT) {
      RequestQuit();
      return false;
    }
    if (!msg.hwnd) continue;  // thread messages have no place here
    if (accelerators_ && !application_->KeysGoToTheGame(msg.hwnd) &&
        plat::translateAccelerator(msg.hwnd, accelerators_, &msg))
      continue;
    plat::translateMessage(&msg);
    plat::dispatchMessage(&msg);
  }
  WriteFetchedFiles();
  return true;
}

void ShellCore::FetchConfigFile(const std::string& name) {
  if (!fetchQueue_) fetchQueue_ = std::make_unique<html::DownloadQueue>();
  std::string host, path;
  int port = 80;
  if (!SplitHttpURL(configURL_, host, path, port) && !SplitHttpURL(configURL_ + "/", host, path, port)) {
    if (!IsOptionalConfigFile(name)) application_->ReportFileError(name, "Bad configuration URL");
    return;
  }
  // The configuration URL names a folder.
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
  const std::string hostText = port == 80 ? host : host + ":" + std::to_string(port);
  html::HTTPRequest* request = html::HTTPRequestMgr::Global().CreateRequest(hostText, path + name, false);
  if (!request) {
    application_->ReportFileError(name, "No request");
    return;
  }
  plat::CriticalSectionGuard guard(fetchLock_);
  fetchMap_[request] = Lower(name);
  fetchQueue_->Add(request);
}

void ShellCore::WriteFetchedFiles() {
  // What to tell, decided under the lock and told after it: a message box
  // runs a modal loop, and nothing waits on the lock meanwhile.
  std::string failedName, failure;
  {
    plat::CriticalSectionGuard guard(fetchLock_);
    if (!fetchQueue_) return;
    html::HTTPRequest* request = fetchQueue_->TakeFinished();
    if (!request) return;
    html::HTTPRequestMgr::Global().SetOnline(true);
    const auto it = fetchMap_.find(request);
    if (it != fetchMap_.end()) {
      const std::string name = it->second;
      fetchMap_.erase(it);
      const bool done = request->GetState() == html::HTTPRequest::kDone;
      const std::string body = done ? std::string(request->Data(), request->Size()) : std::string();
      if (IsOptionalConfigFile(name)) {
        KeepFetchedManifest(name, *request, body);
      } else if (done) {
        // Written whole or not at all: a half shell.cfg is never read.
        if (plat::writeWholeFileAtomically(GetShellFolder() + name, body) == 0) {
          SignalFileEntry(FileListEntry(name + " " + std::to_string(body.size()) + " 01-01-99 12:00"));
        } else {
          failedName = name, failure = LoadShellString(183);
        }
      } else {
        failedName = name, failure = request->ErrorText();
      }
      if (!failedName.empty()) WriteShellLog("Fetching " + failedName + " failed: " + failure + ".");
    }
    html::HTTPRequestMgr::Global().ReleaseRequest(request);
  }
  if (!failedName.empty()) application_->ReportFileError(failedName, failure);
}

void ShellCore::KeepFetchedManifest(const std::string& name, const html::HTTPRequest& request,
                                    const std::string& body) {
  const std::string path = GetShellFolder() + name;
  if (request.GetState() != html::HTTPRequest::kDone) {
    // Only the server's word that it has no manifest removes ours; a lost
    // connection, a time-out or a cut body keeps the signed one we have.
    if (request.Reply().StatusCode() == "404") {
      (void)plat::deleteFile(path);
      WriteShellLog("No " + name + " is published: " + request.ErrorText() + ".");
    } else {
      WriteShellLog("Fetching " + name + " failed (" + request.ErrorText() + "); the manifest the shell has stays.");
    }
  } else if (!FileManifest::Verify(body, ManifestPublicKey())) {
    WriteShellLog("The served " + name + " is not validly signed; the manifest the shell has stays.");
  } else if (plat::writeWholeFileAtomically(path, body) != 0) {
    WriteShellLog("Failed to write " + name + ".");
  }
  // The fetch has ended, however it ended: the self-update may decide now.
  SignalFile(name);
}

std::string ShellCore::AwaitedKey(const std::string& name) {
  // "ZEVAuth.dll" is the library plat loads as ZEVAuth.so, and Data\x the
  // file "Data/x": one file, one key.
  std::string key = Lower(name);
  for (char& c : key)
    if (c == '\\') c = '/';
  if (key.size() > 4 && key.compare(key.size() - 4, 4, ".dll") == 0) key.replace(key.size() - 4, 4, ".so");
  return key;
}

void ShellCore::ExpectFile(const std::string& name) {
  plat::CriticalSectionGuard guard(awaitedLock_);
  awaited_.try_emplace(AwaitedKey(name), AwaitedKey(name));
}

void ShellCore::SignalFile(const std::string& name) {
  plat::CriticalSectionGuard guard(awaitedLock_);
  const auto it = awaited_.find(AwaitedKey(name));
  if (it != awaited_.end()) it->second.Set(true);
}

void ShellCore::SignalFileEntry(const FileListEntry& entry) { SignalFile(entry.Name()); }

bool ShellCore::WaitForFile(const std::string& name, plat::DWORD milliseconds) {
  plat::HANDLE event = nullptr;
  {
    plat::CriticalSectionGuard guard(awaitedLock_);
    const auto it = awaited_.find(AwaitedKey(name));
    if (it == awaited_.end()) return true;
    event = it->second.Event();  // entries are never removed while the core lives
  }
  if (quitting_) return false;
  plat::DWORD left = milliseconds;
  for (;;) {
    PumpMessages();
    const plat::DWORD slice = left < 100 ? left : 100;
    if (plat::waitForSingleObject(event, slice) == plat::WAIT_OBJECT_0) break;
    left -= slice;
    if (left == 0 || quitting_) return false;
  }
  return !quitting_;
}

void ShellCore::ParseShellConfig() {
  std::string text;
  if (plat::readWholeFile(GetShellFolder() + "shell.cfg", text, 1u << 20) != 0) {
    WriteShellLog("shell.cfg cannot be read.");
    return;
  }
  if (!ParseShellConfigText(text, config_)) WriteShellLog("shell.cfg: a line longer than 255 characters ends it.");
  if (loginMgr_)
    for (const ServerAddress& server : config_.directoryServers) loginMgr_->AddDirServer(server);
}

void ShellCore::RequestQuit() {
  if (plat::HWND window = hiddenWindow_) {
    plat::LRESULT ignored = 0;
    // A window already gone or hung past the wait is not asked again: the
    // flag below ends every loop that waits on the core all the same.
    (void)plat::sendMessageTimeout(window, plat::WM_CLOSE, 0, 0, plat::SMTO_ABORTIFHUNG, 2000, &ignored);
  }
  quitting_ = true;
}

void ShellCore::StopLogin() {
  if (!loginMgr_) return;
  loginMgr_->Stop(1000);
  loginMgr_.reset();
}

void ShellCore::OnDestroy() {
  StopLogin();
  application_->StopServices();
  hiddenWindow_ = nullptr;
}

plat::LRESULT ShellCore::WndProc(plat::HWND window, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
  // Each hidden window belongs to the core that made it.
  if (message == plat::WM_NCCREATE) {
    const auto* create = reinterpret_cast<const plat::CREATESTRUCT*>(lParam);
    plat::setWindowLongPtr(window, plat::GWLP_USERDATA, reinterpret_cast<plat::LONG_PTR>(create->createParams));
  }
  auto* core = reinterpret_cast<ShellCore*>(plat::getWindowLongPtr(window, plat::GWLP_USERDATA));
  if (!core) return plat::defWindowProc(window, message, wParam, lParam);
  return core->HandleMessage(window, message, wParam, lParam);
}

plat::LRESULT ShellCore::HandleMessage(plat::HWND window, plat::UINT message, plat::WPARAM wParam,
                                       plat::LPARAM lParam) {
  switch (message) {
    case WM_SHELL_QUIT:
      RequestQuit();
      return 0;
    case WM_SHELL_DOWNLOADS_DONE:
      application_->OnDownloadsDone();
      return 0;
    case WM_SHELL_LOGGED_IN:
      loggedIn_ = true;
      application_->StartGameLoginThread();
      return 0;
    case WM_SHELL_SHOW_MAIN:
      application_->StartShowMainThread();
      return 0;
    case WM_SHELL_ENABLE_DISPLAY:
      application_->EnableDisplay();
      return 0;
    case plat::WM_DESTROY:
      hiddenWindow_ = nullptr;
      quitting_ = true;
      OnDestroy();
      break;
    default:
      break;
  }
  return plat::defWindowProc(window, message, wParam, lParam);
}

// The plain functions.

namespace {
const ShellConfig& Config() {
  static const ShellConfig defaults;
  ShellCore* core = current.load();
  return core ? core->Config() : defaults;
}
}  // namespace

void RequestQuit() {
  if (ShellCore* core = current.load()) core->RequestQuit();
}
bool IsQuitting() {
  ShellCore* core = current.load();
  return core && core->IsQuitting();
}
plat::HINSTANCE ShellGetInstance() {
  ShellCore* core = current.load();
  return core ? core->Instance() : nullptr;
}
plat::HWND ShellGetWindow() {
  ShellCore* core = current.load();
  return core ? core->Window() : nullptr;
}
plat::HWND ShellGetOwnerWindow() { return nullptr; }
bool ShellIsLoggedIn() {
  ShellCore* core = current.load();
  return core && core->IsLoggedIn();
}
void ShellShowWindow(bool show) {
  if (plat::HWND window = ShellGetWindow()) plat::showWindow(window, show ? plat::SW_SHOW : plat::SW_HIDE);
}
void ShellBringToFront() {
  if (ShellCore* core = current.load()) core->Application().BringToFront();
}
void ShellSignalFile(const std::string& name) {
  if (ShellCore* core = current.load()) core->SignalFile(name);
}
void ShellSignalFileEntry(const FileListEntry& entry) { ShellSignalFile(entry.Name()); }
int ShellGetWidth() { return Config().width; }
int ShellGetHeight() { return Config().height; }
bool ShellIsFullScreen() { return Config().fullScreen; }
void ShellSetFullScreen(bool on) {
  if (ShellCore* core = current.load()) core->MutableConfig().fullScreen = on;
}
bool ShellIsNoResize() { return Config().noResize; }
bool ShellUseMovies() { return Config().movies; }
int ShellGetBannerFrequency() { return Config().bannerFrequency; }
const std::vector<ServerAddress>& ShellGetUpdateServers() { return Config().updateServers; }
const std::string& ShellGetDisplayURL() { return Config().displayURL; }
const std::string& ShellGetSponsorTags() { return Config().sponsorTags; }
const std::string& ShellGetBannerTags() { return Config().bannerTags; }
const std::string& ShellGetAdServer() { return Config().adServer; }
const std::string& ShellGetShellVersion() { return Config().shellVersion; }
const std::string& ShellGetDefaultEndPage() { return Config().defaultEndPage; }
const std::string& ShellGetUpdateBase() { return Config().updateBase; }
const std::string& ShellGetReqFields() { return Config().reqFields; }
const std::string& ShellGetReadFields() { return Config().readFields; }

}  // namespace shell
