// The SDL2 display backend (ZEV_DISPLAY=sdl): every visible top-level window
// becomes a borderless SDL window at its screen place showing its framebuffer;
// keyboard and mouse events become window messages through input injection;
// a display mode other than the desktop's turns the windows full screen.
//
// SDL is used from one thread only: the first one that calls the backend.
// Presents asked for on other threads are kept and done on that thread's next
// pump pass. The pointer shows the system cursor shape set through cursor.h.
// Not done here: module cursor images, the show-cursor counter, text input
// methods, several screens.
#include <SDL2/SDL.h>

#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "plat/cursor.h"
#include "plat/display.h"
#include "plat/input.h"
#include "plat/messages.h"
#include "plat/queue.h"
#include "plat/trace.h"
#include "plat/window.h"

namespace plat {
namespace {

UINT virtualKeyOf(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<UINT>('A' + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<UINT>('0' + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return VK_F1 + static_cast<UINT>(k - SDLK_F1);
  switch (k) {
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
  }
  return 0;
}

class SdlDisplayBackend : public DisplayBackend {
 public:
  ~SdlDisplayBackend() override {
    if (!started_) return;
    for (auto& [hwnd, w] : windows_) destroy(w);
    for (auto& [id, cursor] : cursors_) SDL_FreeCursor(cursor);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  const char* name() const override { return "sdl"; }

  void present(HWND topLevel, const FramebufferView& view) override {
    if (!onVideoThread()) {
      std::lock_guard lock(pendingLock_);
      pending_.insert(topLevel);
      return;
    }
    Window* w = ensure(topLevel);
    if (!w || !view.pixels) return;
    if (!w->texture || w->width != view.width || w->height != view.height) {
      if (w->texture) SDL_DestroyTexture(w->texture);
      w->texture = SDL_CreateTexture(w->renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, view.width,
                                     view.height);
      w->width = view.width;
      w->height = view.height;
    }
    if (!w->texture) return;
    SDL_UpdateTexture(w->texture, nullptr, view.pixels, view.stride);
    SDL_RenderClear(w->renderer);
    SDL_RenderCopy(w->renderer, w->texture, nullptr, nullptr);
    SDL_RenderPresent(w->renderer);
  }

  void topLevelChanged(HWND topLevel) override {
    if (!onVideoThread()) {
      std::lock_guard lock(pendingLock_);
      changed_.insert(topLevel);
      return;
    }
    sync(topLevel);
  }

  bool applyDisplayMode(const DisplayMode& mode) override {
    fullScreen_ = !(mode == desktop_);
    if (onVideoThread())
      for (auto& [hwnd, w] : windows_) SDL_SetWindowFullscreen(w.window, fullScreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    return true;
  }

  void pumpEvents() override {
    if (!onVideoThread() || !started_) return;
    std::set<HWND> changed, pending;
    {
      std::lock_guard lock(pendingLock_);
      changed.swap(changed_);
      pending.swap(pending_);
    }
    for (HWND h : changed) sync(h);
    for (HWND h : pending) {
      FramebufferView view;
      if (getWindowFramebuffer(h, &view)) present(h, view);
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    showCursorShape(currentCursorShape());
  }

 private:
  struct Window {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
  };

  bool onVideoThread() {
    std::lock_guard lock(pendingLock_);
    if (!claimed_) {
      claimed_ = true;
      videoThread_ = std::this_thread::get_id();
      desktop_ = getDisplayMode();
    }
    return videoThread_ == std::this_thread::get_id();
  }

  bool start() {
    if (started_) return true;
    if (failed_) return false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      debugTracef("plat: SDL video failed: %s", SDL_GetError());
      failed_ = true;
      return false;
    }
    started_ = true;
    return true;
  }

  void destroy(Window& w) {
    if (w.texture) SDL_DestroyTexture(w.texture);
    if (w.renderer) SDL_DestroyRenderer(w.renderer);
    if (w.window) SDL_DestroyWindow(w.window);
    w = Window{};
  }

  // Creates, moves or drops the SDL window of a top-level window.
  void sync(HWND hwnd) {
    auto it = windows_.find(hwnd);
    if (!isWindow(hwnd) || !isWindowVisible(hwnd)) {
      if (it != windows_.end()) {
        destroy(it->second);
        windows_.erase(it);
      }
      return;
    }
    Window* w = ensure(hwnd);
    if (!w) return;
    RECT r;
    getWindowRect(hwnd, &r);
    SDL_SetWindowPosition(w->window, r.left, r.top);
    RECT c;
    getClientRect(hwnd, &c);
    if (c.right > 0 && c.bottom > 0) SDL_SetWindowSize(w->window, c.right, c.bottom);
  }

  Window* ensure(HWND hwnd) {
    auto it = windows_.find(hwnd);
    if (it != windows_.end()) return &it->second;
    if (!isWindow(hwnd) || !isWindowVisible(hwnd) || !start()) return nullptr;
    RECT r, c;
    getWindowRect(hwnd, &r);
    getClientRect(hwnd, &c);
    Window w;
    Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN;
    if (fullScreen_) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    std::string title = getWindowText(hwnd);
    w.window = SDL_CreateWindow(title.c_str(), r.left, r.top, std::max<LONG>(1, c.right), std::max<LONG>(1, c.bottom),
                                flags);
    if (!w.window) return nullptr;
    w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE);
    if (!w.renderer) {
      SDL_DestroyWindow(w.window);
      return nullptr;
    }
    ids_[SDL_GetWindowID(w.window)] = hwnd;
    return &windows_.emplace(hwnd, w).first->second;
  }

  // The pointer follows the cursor set through cursor.h.
  void showCursorShape(CursorShape shape) {
    if (shape == shownShape_) return;
    shownShape_ = shape;
    if (shape == CursorShape::None) {
      SDL_ShowCursor(SDL_DISABLE);
      return;
    }
    SDL_SystemCursor id = SDL_SYSTEM_CURSOR_ARROW;
    if (shape == CursorShape::Hand) id = SDL_SYSTEM_CURSOR_HAND;
    if (shape == CursorShape::Wait) id = SDL_SYSTEM_CURSOR_WAIT;
    if (shape == CursorShape::IBeam) id = SDL_SYSTEM_CURSOR_IBEAM;
    SDL_Cursor*& cursor = cursors_[id];
    if (!cursor) cursor = SDL_CreateSystemCursor(id);
    if (cursor) SDL_SetCursor(cursor);
    SDL_ShowCursor(SDL_ENABLE);
  }

  HWND windowOf(Uint32 id) {
    auto it = ids_.find(id);
    return it == ids_.end() || !isWindow(it->second) ? nullptr : it->second;
  }

  void handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (UINT vk = virtualKeyOf(e.key.keysym.sym)) {
          if (e.type == SDL_KEYDOWN)
            injectKeyDown(vk);
          else
            injectKeyUp(vk);
        }
        break;
      case SDL_MOUSEMOTION:
        if (HWND h = windowOf(e.motion.windowID)) injectMouseMove(h, e.motion.x, e.motion.y);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (HWND h = windowOf(e.button.windowID)) {
          if (e.button.button == SDL_BUTTON_LEFT || e.button.button == SDL_BUTTON_RIGHT)
            injectMouseButton(h, e.button.x, e.button.y, e.button.button == SDL_BUTTON_LEFT,
                              e.type == SDL_MOUSEBUTTONDOWN);
        }
        break;
      case SDL_WINDOWEVENT:
        if (HWND h = windowOf(e.window.windowID)) {
          if (e.window.event == SDL_WINDOWEVENT_CLOSE) postMessage(h, WM_CLOSE, 0, 0);
          if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
            FramebufferView view;
            if (getWindowFramebuffer(h, &view)) present(h, view);
          }
        }
        break;
    }
  }

  std::mutex pendingLock_;
  bool claimed_ = false;
  std::thread::id videoThread_;
  std::set<HWND> pending_, changed_;
  bool started_ = false, failed_ = false, fullScreen_ = false;
  DisplayMode desktop_;
  std::map<HWND, Window> windows_;
  std::map<Uint32, HWND> ids_;
  std::map<SDL_SystemCursor, SDL_Cursor*> cursors_;
  CursorShape shownShape_ = CursorShape::Arrow;
};

const bool registered = [] {
  registerDisplayBackend("sdl", [] { return std::make_unique<SdlDisplayBackend>(); });
  return true;
}();

}  // namespace
}  // namespace plat
