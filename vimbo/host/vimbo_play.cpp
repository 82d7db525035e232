#include "vimbo/host/vimbo_play.h"

#include "plat/cursor.h"
#include "plat/gdi.h"
#include "plat/queue.h"
#include "plat/window.h"
#include "vimbo/host/player_window.h"
#include "vimbo/sound/sound_mixer.h"

namespace vimbo {
namespace {

// The play globals: one play at a time, UI thread only, no lock.
struct PlayGlobals {
  plat::HINSTANCE instance = nullptr;
  const uint8_t* movie = nullptr;  // read only inside VimboBeginPlay
  int size = 0;
  plat::HWND parent = nullptr;
  plat::RECT rect;
  int device = -1;
  PlayDoneCallback done = nullptr;
  plat::HWND window = nullptr;
  int playing = 0;
  int failed = 0;
  PlayerWindow* player = nullptr;
  // The start found the movie above the limits: the notice is posted as soon
  // as the play window is known.
  bool overLimit = false;
};

PlayGlobals play;

void DestroyPlayer() {
  PlayerWindow* player = play.player;
  play.player = nullptr;
  PlayerWindow::Destroy(player);
}

// WM_CREATE of the play window: the start of the play.
plat::LRESULT StartPlay(plat::HWND hwnd) {
  PlayerWindow* player = PlayerWindow::Create();
  play.player = player;
  if (!player) return 0;
  play.playing = 1;
  player->SetDoneHandler(&NotifyHost);
  player->Attach(hwnd);
  SoundMixer& mixer = player->mixer();
  mixer.Lock();
  player->Reset();
  MovieStream* layer = player->GetLayer(0, false);
  if (!layer) {
    play.failed = 1;
  } else if (play.size > kMaxMovieBytes) {
    // Movies come from an ad server: one above the limit is not copied at all.
    layer->streamError = kStreamOverLimit;
  } else {
    layer->PushData(play.movie, play.size);
    layer->DataComplete();
  }
  const int error = layer ? layer->streamError : 0;
  mixer.Unlock();
  if (error == kStreamOverLimit) {
    play.overLimit = true;
    DestroyPlayer();
  } else if (error != 0) {
    play.failed = 1;
  }
  if (play.failed) {
    DestroyPlayer();
    play.playing = 0;
  }
  return 1;
}

}  // namespace

void SetModuleInstance(plat::HINSTANCE instance) { play.instance = instance; }

int VimboStartup() {
  plat::WindowClass wc;
  wc.style = plat::CS_VREDRAW | plat::CS_HREDRAW | plat::CS_DBLCLKS;
  wc.windowProc = &ChildWindowProc;
  wc.instance = play.instance;
  wc.cursor = plat::loadCursor(nullptr, plat::IDC_ARROW);
  wc.background = plat::getSysColorBrush(plat::COLOR_WINDOW);
  wc.className = kPlayWindowClass;
  plat::registerClass(wc);
  PlayerWindow::InstallPaletteReset();
  SoundMixer::Global().Init();
  return 0;
}

void VimboShutdown() {
  VimboEndPlay();
  SoundMixer::Global().Shutdown();
  plat::unregisterClass(kPlayWindowClass, play.instance);
}

int VimboBeginPlay(void* movie, int size, plat::HWND parent, plat::RECT* rect, int device, PlayDoneCallback done) {
  if (play.window) return 1;
  play.movie = static_cast<const uint8_t*>(movie);
  play.size = movie ? size : 0;
  play.parent = parent;
  play.rect = rect ? *rect : plat::RECT{};
  play.device = device;
  play.done = done;
  play.window = nullptr;
  play.failed = 0;
  play.overLimit = false;
  SoundMixer::Global().SetDevice(static_cast<plat::UINT>(device));
  plat::HWND window = plat::createWindow(0, kPlayWindowClass, kPlayWindowClass, plat::WS_CHILD | plat::WS_VISIBLE,
                                         play.rect.left, play.rect.top, play.rect.right - play.rect.left,
                                         play.rect.bottom - play.rect.top, parent, nullptr, play.instance, nullptr);
  play.movie = nullptr;
  if (window) play.window = window;
  else play.failed = 1;
  if (window && play.overLimit) NotifyHost(0);
  return play.failed;
}

void VimboEndPlay() {
  if (play.window) plat::sendMessage(play.window, plat::WM_CLOSE, 0, 0);
}

int VimboIsPlaying() { return play.playing; }

void NotifyHost(int code) {
  if (!play.playing) return;
  play.playing = 0;
  // Posted, so the host's callback never runs inside the player's own call.
  // play.window is live (WM_DESTROY clears it): only a queue full past its
  // limit refuses the post, and calling the host from here instead is what
  // the post is there to avoid.
  if (play.window) (void)plat::postMessage(play.window, plat::WM_USER, static_cast<plat::WPARAM>(code), 0);
}

plat::LRESULT ChildWindowProc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
  switch (message) {
    case plat::WM_CREATE:
      return StartPlay(hwnd);
    case plat::WM_DESTROY:
      play.window = nullptr;
      play.playing = 0;
      DestroyPlayer();
      return 0;
    case plat::WM_CLOSE:
    case plat::WM_QUIT:
    case plat::WM_ENDSESSION:
      plat::destroyWindow(hwnd);
      return 0;
    case plat::WM_USER:
      if (play.done) play.done(static_cast<int>(wParam));
      return 0;
    default:
      return plat::defWindowProc(hwnd, message, wParam, lParam);
  }
}

plat::HWND PlayWindow() { return play.window; }
PlayerWindow* CurrentPlayer() { return play.player; }

}  // namespace vimbo
