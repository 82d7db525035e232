#pragma once
// Binds a movie player to a window: subclasses it, runs the frame timer,
// paints the window from the offscreen frame buffer (only the changed area is
// blitted), keeps the screen palette right on 256-colour screens, and acts on
// one GetURL request of the movie: the FSCommand "allowscale".
//
// UI thread only. Timeline work (frame ticks, painting, layout) runs under
// the mixer's lock; the old window procedure (the host side) runs without it.
// A player destroyed from inside its own procedure (a done callback that ends
// the play) lets go of its window at once and is freed when the procedure
// returns.

#include "plat/window.h"
#include "vimbo/core/player_host.h"
#include "vimbo/render/movie_renderer.h"
#include "vimbo/sound/sounding_player.h"

namespace vimbo {

class PlayerWindow : public PlayerHost, public SoundingPlayer {
 public:
  // A player made with PlayerAlloc, or null when memory runs out. `mixer`
  // null: the process's mixer.
  static PlayerWindow* Create(SoundMixer* mixer = nullptr);
  // Ends the player: its window goes back to its old procedure, timer and
  // sounds stop; the memory goes now, or when its procedure returns.
  static void Destroy(PlayerWindow* player);

  // Binds to `window` (null: unbinds): the bitmap goes, the window is
  // subclassed and invalidated whole, and the play starts (stops for null).
  void Attach(plat::HWND window);
  plat::HWND window() const { return window_; }
  // What the player reports as the play's end (the exports' done notice).
  void SetDoneHandler(void (*handler)(int code)) { doneHandler_ = handler; }

  static plat::LRESULT SubclassProc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
  plat::LRESULT WindowProc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
  static PlayerWindow* Find(plat::HWND window);
  template <typename F>
  static void ForEachLive(F&& f) {
    for (PlayerWindow* p = live_; p; p = p->nextPlayer_) f(*p);
  }
  // What a palette reset does to the live players: every window is
  // invalidated whole and its bitmap dropped.
  static void DropEveryFrameBuffer();
  // Hands DropEveryFrameBuffer to the frame buffer's palette side (once, at
  // start-up).
  static void InstallPaletteReset();

  // Makes the bitmap when there is none (failing without a window) and,
  // with `render`, runs the render pass.
  bool EnsureFrameBuffer(bool render);
  void Paint(plat::HDC dc);
  void OnPaint();
  void DropFrameBuffer() override;
  MovieRenderer& renderer() { return renderer_; }
  uint32_t timerPeriod() const { return timerPeriod_; }

  // PlayerHost.
  bool StartFrameTimer(int intervalMs) override;
  void StopFrameTimer() override;
  FixedRect ClientRect() override;
  void RedrawNow() override;
  void InvalidateDirty() override;
  void HandleGetURL(const char* url, const char* target) override;
  void NotifyHost(int code) override;
  uint32_t PlayerClock() override;

 private:
  explicit PlayerWindow(SoundMixer* mixer);
  ~PlayerWindow() override;
  // Everything of the end but freeing: reset, unlink, old procedure back.
  void Retire();
  void Unlink();
  FixedRect PendingArea();

  static PlayerWindow* live_;
  PlayerWindow* nextPlayer_ = nullptr;
  plat::WNDPROC oldProc_ = nullptr;
  plat::HWND window_ = nullptr;
  uint32_t timerPeriod_ = 10;
  MovieRenderer renderer_;
  void (*doneHandler_)(int) = nullptr;
  int inProcedure_ = 0;
  bool retired_ = false;
  bool freeWhenIdle_ = false;
};

}  // namespace vimbo
