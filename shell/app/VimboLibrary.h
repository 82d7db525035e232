#pragma once
// VimboLibrary: the shell's binding of the movie player. Loads "Vimbo.dll"
// (only from the shell folder and only as the signed manifest lists it),
// takes its five exports by their decorated names, and plays one .swf file
// at a time in a child window covering its parent's client area, pumping the
// calling thread's messages until the play ends.
//
// The entry pointers and the done and completed flags are process-wide, as
// the player has one play at a time. Threads: a play runs on the thread that
// calls PlayFile, which owns the play window; the player's timer and the done
// callback arrive on that thread. EndPlay may come from the main window's
// thread (Esc): it is then posted to the play window, so the play ends on
// its own thread and the play's loop wakes.

#include <atomic>
#include <functional>
#include <string>
#include <string_view>

#include "plat/types.h"

namespace shell {

class VimboLibrary {
 public:
  static constexpr const char* kLibraryName = "Vimbo.dll";
  static constexpr const char* kPlayWindowClass = "QLT_MOVIE_PLAYER";
  // Load's failures.
  static constexpr int kNoLibrary = -100;
  static constexpr int kMissingExport = -101;
  // BeginPlay without a bound player.
  static constexpr int kNotBound = -102;

  using Loader = std::function<plat::HMODULE(std::string_view name, std::string* why)>;

  // Play windows are children of parent. The default loader is the shell's
  // checked one (LoadVerifiedModule).
  explicit VimboLibrary(plat::HWND parent, Loader loader = {});
  // Ends a play, shuts the player down and frees the library (each only when bound).
  virtual ~VimboLibrary();
  VimboLibrary(const VimboLibrary&) = delete;
  VimboLibrary& operator=(const VimboLibrary&) = delete;

  // Binds the library: VimboStartup's result (0 or more), kNoLibrary (message
  // 143 and the quit) or kMissingExport (its message and the quit).
  int Load();
  bool IsBound() const;
  // Plays the file to its end: 0, or -1 when it cannot be read.
  int PlayFile(const std::string& path);
  int BeginPlay(void* movie, int size, plat::HWND window, plat::RECT* rect);
  void EndPlay();
  // The shell closes: the play under way ends at once, from any thread, and
  // no later PlayFile starts a play.
  void Close();
  bool IsPlaying() const;
  // Whether the last done notice carried a non-zero code.
  static bool LastPlayCompleted();

 private:
  static void OnPlayDone(int code);
  static plat::LRESULT PlayWindowProc(plat::HWND, plat::UINT, plat::WPARAM, plat::LPARAM);

  plat::HWND parent_;
  Loader loader_;
  // Set by Close: no play starts any more, and the one under way ends.
  std::atomic<bool> closing_{false};
  plat::HMODULE library_ = nullptr;
};

}  // namespace shell
