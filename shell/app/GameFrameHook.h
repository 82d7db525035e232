#pragma once
// GameFrameHook: hosts the game in the start page's game frame. The page
// holds a FRAME whose HOOK is "GameHook" and whose HOOKPARAM names the game
// library; the HTML control wraps the frame and calls Create once and Move at
// every layout. The first Move loads the library (see GameLibraryPolicy.h)
// and starts the game in the frame's rectangle with the member's certificate
// and name and the shell's two callbacks; every Move keeps the game window
// on the frame. The game sign-in thread waits for the frame (WaitForAttach)
// and signs the member in (Login); the main window asks the game before it
// closes (QueryClose) and stops it (Stop).
//
// Threads: Create, Move, Destroy, OnPageLoaded, GetGameWindow, QueryClose
// and Stop on the main thread; WaitForAttach and Login on the game sign-in
// thread. The library is loaded once whichever thread comes first (a lock
// keeps the one load).

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "game/core/ClientDLL.h"
#include "html/Hook.h"
#include "plat/sync.h"
#include "plat/types.h"

namespace shell {

class GameMember;

class GameFrameHook : public html::FrameHook {
 public:
  static constexpr const char* kHookName = "GameHook";
  static constexpr const char* kDefaultProductName = "the game";

  using GetMainWindowProc = plat::HWND (*)();
  using LoginProc = int (*)(const char* member, const void* certificate, int32_t length,
                            ShellTransformValueProc transform, ShellQueryValueProc query);
  using QueryCloseProc = int (*)();

  struct Services {
    // Loads the library a HOOKPARAM names; default: LoadGameLibrary.
    std::function<plat::HMODULE(std::string_view hookParam, std::string* why)> loadLibrary;
    // The member whose certificate and name the game gets; default: the one
    // the callbacks answer for (CurrentGameMember).
    GameMember* member = nullptr;
  };

  GameFrameHook();
  explicit GameFrameHook(Services services);
  // ClientDLLstop when bound, frees the library, closes both events.
  ~GameFrameHook() override;
  GameFrameHook(const GameFrameHook&) = delete;
  GameFrameHook& operator=(const GameFrameHook&) = delete;

  // -1 when the display is no HTML control or the library is loaded already;
  // else keeps the control's window and the library's name, sets the attach
  // event and gives 0.
  int Create(const std::string& hookParam, html::Display* display, const html::RECT* rectangle) override;
  void Destroy(int handle) override;
  void Move(int handle, const html::RECT* rectangle) override;

  // WM_PAGE_LOADED: a page without a game frame sets the no-game event.
  void OnPageLoaded(bool loaded);
  // True once a frame attached; false for a page without one, or once the
  // shell quits (looked at every second).
  bool WaitForAttach();
  int Login();
  void LoadGame();
  std::string GetProductName() const;
  plat::HWND GetGameWindow();
  plat::ThreadId GetGameThread() const { return gameThread_; }
  bool QueryClose();
  void Stop();

  bool IsLoaded() const { return library_ != nullptr; }
  bool IsStarted() const { return started_; }
  // The game's rectangle as handed to ClientDLLstart (right and bottom + 1).
  html::RECT GameRect() const { return gameRect_; }

 private:
  GameMember* Member() const;
  std::string FetchCertificate(std::string& memberName);
  plat::HWND FindGameWindow() const;

  Services services_;
  std::mutex loadLock_;
  std::atomic<bool> loadAttempted_{false};
  plat::HMODULE library_ = nullptr;
  ClientDLLstartProc start_ = nullptr;
  ClientDLLstopProc stop_ = nullptr;
  GetMainWindowProc getMainWindow_ = nullptr;
  LoginProc login_ = nullptr;
  QueryCloseProc queryClose_ = nullptr;
  std::string productName_;

  plat::HWND displayWindow_ = nullptr;
  plat::HWND gameWindow_ = nullptr;
  std::atomic<plat::ThreadId> gameThread_{0};
  std::string libraryPath_;
  bool started_ = false;
  html::RECT gameRect_{};
  plat::HANDLE attachEvent_;
  plat::HANDLE noGameEvent_;
};

}  // namespace shell
