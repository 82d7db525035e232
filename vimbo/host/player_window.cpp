/*
 * Connects window messages to the player. SubclassProc finds the player by window handle in the
 * live list and hands the message to WindowProc, which ticks, paints or passes it to the old
 * procedure. Painting renders into the frame buffer and copies the clipped part to the window.
 * Since the old procedure may destroy the player in the middle of a message, teardown has two
 * stages: Retire detaches it at once, and the memory goes when no procedure call is using it.
 */
#include "vimbo/host/player_window.h"

#include <algorithm>
#include <new>

#include "plat/gdi.h"
#include "plat/mmtimer.h"
#include "plat/timer.h"
#include "vimbo/core/fixed_rect.h"
#include "vimbo/core/host_command.h"
#include "vimbo/core/player_memory.h"
#include "vimbo/host/screen_palette.h"
#include "vimbo/render/shared_palette.h"

namespace vimbo {
namespace {

constexpr uintptr_t kFrameTimerId = 1;

// The cast relies on the constructor storing a SoundMixer pointer in refillContext.
void RefillDuringPaint(void* mixer) { static_cast<SoundMixer*>(mixer)->Refill(); }

// Holds the mixer's lock for one piece of timeline work.
class MixerLock {
 public:
  explicit MixerLock(SoundMixer& mixer) : mixer_(mixer) { mixer_.Lock(); }
  ~MixerLock() { mixer_.Unlock(); }
  MixerLock(const MixerLock&) = delete;
  MixerLock& operator=(const MixerLock&) = delete;

 private:
  SoundMixer& mixer_;
};

}  // namespace

PlayerWindow* PlayerWindow::live_ = nullptr;

PlayerWindow* PlayerWindow::Create(SoundMixer* mixer) {
  // The memory comes from PlayerAlloc, so it must go back through Destroy, not delete.
  void* memory = PlayerAlloc(sizeof(PlayerWindow));
  return memory ? new (memory) PlayerWindow(mixer) : nullptr;
}

PlayerWindow::PlayerWindow(SoundMixer* mixer) : SoundingPlayer(this, mixer), renderer_(*this) {
  nextPlayer_ = live_;
  live_ = this;
  plat::TIMECAPS caps;
  // At least 10: a reported minimum of 1 gives 10, one of 15 stays 15, and a failed query counts
  // as 0 and gives 10.
  timerPeriod_ = std::max<uint32_t>(plat::timeGetDevCaps(&caps, sizeof caps) == plat::TIMERR_NOERROR ? caps.wPeriodMin : 0, 10);
  // A period the system refuses is not ended later either.
  if (plat::timeBeginPeriod(timerPeriod_) != plat::TIMERR_NOERROR) timerPeriod_ = 0;
  renderer_.renderer().Raster().refill = &RefillDuringPaint;
  renderer_.renderer().Raster().refillContext = &this->mixer();
}

PlayerWindow::~PlayerWindow() { Retire(); }

// When the window is destroyed, WM_DESTROY reaches the play window's procedure through WindowProc,
// and that procedure calls Destroy. inProcedure_ is then at least 1, so the player is retired here
// and SubclassProc frees it on the way out.
void PlayerWindow::Destroy(PlayerWindow* player) {
  if (!player) return;
  player->Retire();
  // Freed inside its own procedure, the player would be used after the free
  // by the frames still on the stack: the last of them frees it.
  if (player->inProcedure_ > 0) {
    player->freeWhenIdle_ = true;
    return;
  }
  player->~PlayerWindow();
  PlayerFree(player);
}

void PlayerWindow::Retire() {
  // Destroy retires the player and the destructor does so again; the second call must not end the
  // timer period twice.
  if (retired_) return;
  retired_ = true;
  {
    MixerLock hold(mixer());
    // Reset runs while window_ is still set, because StopFrameTimer does nothing without it.
    Reset();
  }
  Unlink();
  if (window_ && oldProc_) plat::setWindowProc(window_, oldProc_);
  window_ = nullptr;
  if (timerPeriod_) plat::timeEndPeriod(timerPeriod_);
}

void PlayerWindow::Unlink() {
  // Walks the links rather than the players, so removing the head needs no special case.
  for (PlayerWindow** link = &live_; *link; link = &(*link)->nextPlayer_) {
    if (*link == this) {
      *link = nextPlayer_;
      break;
    }
  }
  nextPlayer_ = nullptr;
}

void PlayerWindow::DropEveryFrameBuffer() {
  ForEachLive([](PlayerWindow& player) {
    if (player.window()) plat::invalidateRect(player.window(), nullptr, 0);
    player.DropFrameBuffer();
  });
}

void PlayerWindow::InstallPaletteReset() { SetPaletteResetHandler(&DropEveryFrameBuffer); }

PlayerWindow* PlayerWindow::Find(plat::HWND window) {
  for (PlayerWindow* p = live_; p; p = p->nextPlayer_) {
    if (p->window_ == window) return p;
  }
  return nullptr;
}

void PlayerWindow::Attach(plat::HWND window) {
  DropFrameBuffer();
  // The previous window gets its procedure back before window_ and oldProc_ are overwritten, the
  // only record of them here.
  if (window_ && oldProc_) plat::setWindowProc(window_, oldProc_);
  window_ = window;
  oldProc_ = nullptr;
  if (window_) {
    // window_ is already set, so messages can find this player, and StartFrameTimer, which refuses
    // without a window, can work once StartPlay runs.
    oldProc_ = plat::setWindowProc(window_, &PlayerWindow::SubclassProc);
    plat::invalidateRect(window_, nullptr, 0);
    StartPlay();
  } else {
    StopPlay();
  }
}

plat::LRESULT PlayerWindow::SubclassProc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam,
                                         plat::LPARAM lParam) {
  PlayerWindow* player = Find(hwnd);
  if (!player) return 0;
  ++player->inProcedure_;
  plat::LRESULT result = player->WindowProc(hwnd, message, wParam, lParam);
  // Calls nest when the old procedure sends the window another message; only the outermost one
  // brings the count to 0 and may free. The result is a local, so it outlives the player.
  if (--player->inProcedure_ == 0 && player->freeWhenIdle_) {
    player->~PlayerWindow();
    PlayerFree(player);
  }
  return result;
}

plat::LRESULT PlayerWindow::WindowProc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam,
                                       plat::LPARAM lParam) {
  // The procedure to pass on to, taken now: the player may let go of the
  // window while the old procedure runs.
  plat::WNDPROC old = oldProc_;
  auto callOld = [&] { return old ? plat::callWindowProc(old, hwnd, message, wParam, lParam) : 0; };
  switch (message) {
    case plat::WM_SIZE: {
      plat::LRESULT result = callOld();
      // The old procedure has just run and may have destroyed the player. The object is still
      // allocated thanks to inProcedure_, but a retired one must not be worked on.
      if (!retired_) {
        MixerLock hold(mixer());
        DropFrameBuffer();
      }
      return result;
    }
    case plat::WM_PAINT:
      // Takes the mixer's lock inside Paint and releases it before the old procedure runs.
      OnPaint();
      return callOld();
    case plat::WM_TIMER:
      if (wParam != kFrameTimerId) return callOld();
      if (!retired_) {
        MixerLock hold(mixer());
        FrameTick(true);
      }
      return 0;
    case plat::WM_QUERYNEWPALETTE:
      return RealizeStandardPalette(hwnd) ? 1 : 0;
    case plat::WM_PALETTECHANGED:
      // wParam is the window that changed the palette. Answering its own change would make the
      // window realise again in a loop.
      if (reinterpret_cast<plat::HWND>(wParam) != hwnd) CheckScreenPalette(hwnd);
      return 0;
    case plat::WM_ERASEBKGND:
      // Nothing is erased, so the old picture stays until Paint covers it, without flicker.
      return 0;
    default:
      return callOld();
  }
}

bool PlayerWindow::StartFrameTimer(int intervalMs) {
  if (!window_ || !started) return false;
  return plat::setTimer(window_, kFrameTimerId, static_cast<plat::UINT>(std::max(intervalMs, 1)), nullptr) != 0;
}

void PlayerWindow::StopFrameTimer() {
  if (window_) plat::killTimer(window_, kFrameTimerId);
}

FixedRect PlayerWindow::ClientRect() {
  plat::RECT r;
  if (!window_ || !plat::getClientRect(window_, &r)) return FixedRect{0, 0, 0, 0};
  // FixedRect takes both x values first, unlike RECT's left, top, right, bottom.
  return FixedRect{r.left, r.right, r.top, r.bottom};
}

bool PlayerWindow::EnsureFrameBuffer(bool render) {
  // An existing bitmap can be used without a window; only making a new one needs the client size.
  if (!renderer_.frameBuffer().HasBits() && !window_) return false;
  return renderer_.EnsureFrameBuffer(ClientRect(), render);
}

void PlayerWindow::DropFrameBuffer() {
  renderer_.DropFrameBuffer();
  // The qualified name reaches the base version; a plain call would come back here.
  MoviePlayer::DropFrameBuffer();
}

void PlayerWindow::Paint(plat::HDC dc) {
  plat::RECT clip;
  if (plat::getClipBox(dc, &clip) == 0 || clip.right <= clip.left || clip.bottom <= clip.top) return;
  MixerLock hold(mixer());
  FrameBuffer& buffer = renderer_.frameBuffer();
  if (!EnsureFrameBuffer(true) || !buffer.HasBits()) {
    const PackedColor c = scene.background;
    // Red is the low byte: 0xFF8040 gives red 0x40, green 0x80, blue 0xFF.
    plat::HBRUSH brush = plat::createSolidBrush(plat::rgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
    plat::fillRect(dc, &clip, brush);
    plat::deleteObject(brush);
    return;
  }
  if (plat::HPALETTE palette = SharedScreenPalette()) {
    plat::selectPalette(dc, palette, 1);
    plat::realizePalette(dc);
  }
  // Limits the copy to what the bitmap holds: a clip from -5 to 300 on a bitmap 250 wide becomes 0
  // to 250. Bitmap and window share coordinates, so the same corner serves both sides.
  plat::RECT area{std::max(clip.left, 0), std::max(clip.top, 0), std::min(clip.right, buffer.width),
                  std::min(clip.bottom, buffer.height)};
  if (area.right <= area.left || area.bottom <= area.top) return;
  plat::HDC memory = plat::createCompatibleDC(dc);
  plat::HBITMAP previous = plat::selectObject(memory, buffer.Bitmap());
  plat::bitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, memory, area.left, area.top,
               plat::SRCCOPY);
  // The bitmap belongs to the frame buffer, so it is taken out of the context before that is
  // deleted.
  plat::selectObject(memory, previous);
  plat::deleteDC(memory);
}

void PlayerWindow::OnPaint() {
  if (!window_) return;
  plat::PAINTSTRUCT ps;
  plat::HDC dc = plat::beginPaint(window_, &ps);
  if (dc) Paint(dc);
  // Needed even when no context was given, to close the beginPaint.
  plat::endPaint(window_, &ps);
}

FixedRect PlayerWindow::PendingArea() { return RectUnion(scene.ChangedArea(), scene.renderedArea); }

void PlayerWindow::RedrawNow() {
  FixedRect area = PendingArea();
  if (RectIsEmpty(area) || !window_) return;
  plat::HDC dc = plat::getDC(window_);
  if (dc) {
    int saved = plat::saveDC(dc);
    // Paint works from the clip box, so this clip confines the copy to the pending area; restoreDC
    // then removes it.
    plat::intersectClipRect(dc, area.xmin, area.ymin, area.xmax, area.ymax);
    Paint(dc);
    plat::restoreDC(dc, saved);
    plat::releaseDC(window_, dc);
  }
  RectSetEmpty(scene.renderedArea);
}

void PlayerWindow::InvalidateDirty() {
  FixedRect area = PendingArea();
  if (!RectIsEmpty(area) && window_) {
    plat::RECT r{area.xmin, area.ymin, area.xmax, area.ymax};
    plat::invalidateRect(window_, &r, 0);
  }
  // The area has been handed to the window, so it must not be added to the next frame's.
  RectSetEmpty(scene.renderedArea);
}

void PlayerWindow::HandleGetURL(const char* url, const char* target) { ApplyHostCommand(*this, url, target); }

void PlayerWindow::NotifyHost(int code) {
  if (doneHandler_) doneHandler_(code);
}

uint32_t PlayerWindow::PlayerClock() { return plat::multimediaTime(); }

}  // namespace vimbo
