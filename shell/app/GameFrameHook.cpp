/*
 * Ties the game library to a frame of the page. Create notes the control's window and the
 * library's name and wakes WaitForAttach; LoadGame then binds the library's exports, and the first
 * Move starts the game and finds its window. Later Moves only reposition that window. Login,
 * QueryClose and Stop go through the bound exports, each with its own answer when an export is
 * absent.
 */
#include "app/GameFrameHook.h"

#include <vector>

#include "app/GameLibraryPolicy.h"
#include "app/GameMember.h"
#include "app/ShellCallbacks.h"
#include "app/StartupMilestones.h"
#include "core/ShellCore.h"
#include "core/ShellMessageBox.h"
#include "core/ShellStrings.h"
#include "html/HTMLDisplay.h"
#include "plat/module.h"
#include "plat/sync.h"
#include "plat/version.h"
#include "plat/window.h"

namespace shell {
namespace {

constexpr plat::DWORD kAttachSliceMs = 1000;

bool SameRect(const html::RECT& a, const html::RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The product name of the library's version record: "the game" for a record
// without one, empty for a file without a record.
std::string ReadProductName(plat::HMODULE library) {
  const plat::VersionReadResult read = plat::readVersionInfo(plat::moduleFileName(library));
  if (read.status != plat::VersionStatus::Found) return {};
  std::string name = GameFrameHook::kDefaultProductName;
  if (read.info.translations.empty()) return name;
  const auto [language, codePage] = read.info.translations.front();
  char block[64];
  // Language and code page are each four hex digits: 0x0409 and 0x04b0 give
  // \StringFileInfo\040904b0\ProductName.
  std::snprintf(block, sizeof block, "\\StringFileInfo\\%04x%04x\\ProductName", unsigned(language),
                unsigned(codePage));
  if (const auto value = read.info.queryValue(block)) name = std::string(*value);
  return name;
}

}  // namespace

GameFrameHook::GameFrameHook() : GameFrameHook(Services{}) {}

GameFrameHook::GameFrameHook(Services services)
    : services_(std::move(services)),
      attachEvent_(plat::createEvent(false, false)),
      noGameEvent_(plat::createEvent(false, false)) {
  // Fills in only a missing loader, so a caller can supply its own.
  if (!services_.loadLibrary)
    services_.loadLibrary = [](std::string_view hookParam, std::string* why) {
      return LoadGameLibrary(hookParam, why);
    };
}

GameFrameHook::~GameFrameHook() {
  // The stop call comes before the library is freed, because its code lives in that library.
  if (stop_) stop_();
  stop_ = nullptr;
  if (library_) plat::freeModule(library_);
  library_ = nullptr;
  plat::closeHandle(attachEvent_);
  plat::closeHandle(noGameEvent_);
}

GameMember* GameFrameHook::Member() const { return services_.member ? services_.member : CurrentGameMember(); }

int GameFrameHook::Create(const std::string& hookParam, html::Display* display, const html::RECT*) {
  auto* control = dynamic_cast<html::HTMLDisplay*>(display);
  if (!control || library_) return -1;
  displayWindow_ = control->GetHwnd();
  libraryPath_ = hookParam;
  // Set last: the thread this wakes may go on to LoadGame, which reads the library path.
  plat::setEvent(attachEvent_);
  return 0;
}

void GameFrameHook::Destroy(int) {
  if (stop_) stop_();
  stop_ = nullptr;
  if (library_) plat::freeModule(library_);
  library_ = nullptr;
  // These point into the library just freed; cleared, they make Login and QueryClose take their
  // no-export paths.
  start_ = nullptr, getMainWindow_ = nullptr, login_ = nullptr, queryClose_ = nullptr;
  gameWindow_ = nullptr;
}

void GameFrameHook::LoadGame() {
  std::lock_guard guard(loadLock_);
  // Loading is tried once, whichever of the main and the sign-in thread asks first.
  if (loadAttempted_.exchange(true)) return;
  std::string why;
  plat::HMODULE library = services_.loadLibrary(libraryPath_, &why);
  // A failed load leaves every export pointer null, which Move reports to the member. The reason
  // text is not used here.
  if (!library) return;
  productName_ = ReadProductName(library);
  // A missing export is just a null pointer. Move cannot do without the start export, while a
  // missing window export makes it search for the window instead.
  start_ = reinterpret_cast<ClientDLLstartProc>(plat::getProcAddress(library, "ClientDLLstart"));
  stop_ = reinterpret_cast<ClientDLLstopProc>(plat::getProcAddress(library, "ClientDLLstop"));
  getMainWindow_ = reinterpret_cast<GetMainWindowProc>(plat::getProcAddress(library, "ClientDLLgetMainWindow"));
  login_ = reinterpret_cast<LoginProc>(plat::getProcAddress(library, "ClientDLLlogin"));
  queryClose_ = reinterpret_cast<QueryCloseProc>(plat::getProcAddress(library, "ClientDLLqueryClose"));
  library_ = library;
}

std::string GameFrameHook::FetchCertificate(std::string& memberName) {
  GameMember* member = Member();
  if (!member) return {};
  memberName = member->GetMemberName();
  // The length first, then the bytes (the results are not looked at).
  int size = 0;
  (void)member->GetCertificate(nullptr, &size);
  if (size <= 0) return {};
  std::string certificate(static_cast<size_t>(size), '\0');
  (void)member->GetCertificate(reinterpret_cast<uint8_t*>(certificate.data()), &size);
  // The second call may report fewer bytes than the first, and the string shrinks to match; a
  // larger size is ignored because the buffer holds only the first one.
  if (size >= 0 && static_cast<size_t>(size) < certificate.size()) certificate.resize(static_cast<size_t>(size));
  return certificate;
}

void GameFrameHook::Move(int, const html::RECT* rectangle) {
  if (!rectangle) return;
  if (!loadAttempted_) LoadGame();
  // Without a library or its start export there is nothing to show in the frame, so the shell
  // reports it and quits.
  if (!library_ || !start_) {
    const std::string text = LoadShellString(195);
    ShellMessageBox(plat::MB_OK, kMessageError, "%s", text.c_str());
    RequestQuit();
    return;
  }
  const html::RECT r = *rectangle;
  if (!started_) {
    // Set before the call and left set even if the game gives 0, so the start is made only once.
    started_ = true;
    std::string memberName;
    const std::string certificate = FetchCertificate(memberName);
    // The page's right and bottom are inclusive and the game's are exclusive: a frame from 10 to
    // 109 is handed over as 10 to 110, which is 100 wide. moveWindow below takes sizes and gets
    // the same 109 - 10 + 1 = 100.
    gameRect_ = html::RECT{r.left, r.top, r.right + 1, r.bottom + 1};
    const int thread = start_(library_, displayWindow_, r.left, r.top, r.right + 1, r.bottom + 1,
                              certificate.data(), static_cast<int32_t>(certificate.size()), memberName.c_str(),
                              &ShellTransformValue, &ShellQueryValue);
    gameThread_ = static_cast<plat::ThreadId>(thread);
    LogMilestone(thread ? "The game starts in its frame." : "The game did not start.");
    gameWindow_ = getMainWindow_ ? getMainWindow_() : FindGameWindow();
  }
  if (gameWindow_) plat::moveWindow(gameWindow_, r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1, 1);
}

// Recognises the game's window by its place: a child whose rectangle, relative to its parent,
// equals the one given at the start. It serves when the library has no window export or the known
// window is gone.
plat::HWND GameFrameHook::FindGameWindow() const {
  if (!displayWindow_ || !plat::isWindow(displayWindow_)) return nullptr;
  plat::HWND found = nullptr;
  plat::enumChildWindows(displayWindow_, [&](plat::HWND child) {
    plat::RECT own{}, parent{};
    if (!plat::getWindowRect(child, &own) || !plat::getWindowRect(plat::getParent(child), &parent)) return true;
    const html::RECT relative{own.left - parent.left, own.top - parent.top, own.right - parent.left,
                              own.bottom - parent.top};
    if (SameRect(relative, gameRect_)) found = child;  // the last match wins
    return true;
  });
  return found;
}

plat::HWND GameFrameHook::GetGameWindow() {
  // The game may have destroyed its window, so a dead handle is dropped before the search.
  if (gameWindow_ && !plat::isWindow(gameWindow_)) gameWindow_ = nullptr;
  if (!gameWindow_ && started_) gameWindow_ = FindGameWindow();
  return gameWindow_;
}

void GameFrameHook::OnPageLoaded(bool) {
  if (libraryPath_.empty()) plat::setEvent(noGameEvent_);
}

bool GameFrameHook::WaitForAttach() {
  plat::HANDLE events[2] = {attachEvent_, noGameEvent_};
  for (;;) {
    const plat::DWORD got = plat::waitForMultipleObjects(2, events, false, kAttachSliceMs);
    // With both events set, the lower index is reported, so an attached frame wins over the
    // no-game event.
    if (got == plat::WAIT_OBJECT_0) return true;
    if (got == plat::WAIT_OBJECT_0 + 1) return false;
    // Only a timeout goes round again; a failed wait counts as no game.
    if (got != plat::WAIT_TIMEOUT || IsQuitting()) return false;
  }
}

// Gives 0 when there is no sign-in export, the same value the export itself could return. The
// certificate is fetched anew, not kept from the start.
int GameFrameHook::Login() {
  if (!loadAttempted_) LoadGame();
  if (!login_) return 0;
  std::string memberName;
  const std::string certificate = FetchCertificate(memberName);
  return login_(memberName.c_str(), certificate.data(), static_cast<int32_t>(certificate.size()),
                &ShellTransformValue, &ShellQueryValue);
}

std::string GameFrameHook::GetProductName() const { return productName_; }

// Without the export nothing can object, so closing is allowed.
bool GameFrameHook::QueryClose() { return !queryClose_ || queryClose_() != 0; }

// The export, when bound, is left to end the game; otherwise the window is destroyed from here.
void GameFrameHook::Stop() {
  if (stop_) {
    stop_();
    return;
  }
  if (plat::HWND window = GetGameWindow()) plat::destroyWindow(window);
  gameWindow_ = nullptr;
}

}  // namespace shell
