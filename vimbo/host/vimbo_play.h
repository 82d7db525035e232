#pragma once
// The library's outside face: the five calls the host binds by their
// decorated names, the "VimboChild" window class with ChildWindowProc, and
// the done notice. One play at a time, on the host's UI thread: the movie is
// copied and parsed inside VimboBeginPlay, and from then on the player runs
// from the play window's messages. The done callback hears of the end of a
// play once (1: a timeline stopped, jumped or ended; 0: the stream failed,
// or the movie was above the player's limits).

#include <cstdint>

#include "plat/types.h"

namespace vimbo {

using PlayDoneCallback = void (*)(int code);

// The play window's class name (also its title).
inline constexpr const char* kPlayWindowClass = "VimboChild";
// Movies above this size are refused with the done notice (code 0).
constexpr int32_t kMaxMovieBytes = 16 << 20;

// The library's entry: keeps the module instance for the class and the window.
void SetModuleInstance(plat::HINSTANCE instance);

int VimboStartup();
void VimboShutdown();
int VimboBeginPlay(void* movie, int size, plat::HWND parent, plat::RECT* rect, int device, PlayDoneCallback done);
void VimboEndPlay();
int VimboIsPlaying();

// Ends the current play for the host: clears the playing flag and posts
// WM_USER (wParam the code) to the play window, once per play.
void NotifyHost(int code);

plat::LRESULT ChildWindowProc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);

// The current play's window and player (tests look at them).
plat::HWND PlayWindow();
class PlayerWindow;
PlayerWindow* CurrentPlayer();

}  // namespace vimbo
