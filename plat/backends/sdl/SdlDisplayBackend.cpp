// The SDL2 display backend (ZEV_DISPLAY=sdl).
//
// One thread of its own makes every SDL call: it creates the screen windows,
// waits for events in SDL_WaitEventTimeout and turns them into input (posted
// to the windows' threads, which wake at once), and presents what was drawn.
// Other threads never wait for the window system's threads from here: they
// queue requests and wake the thread with SDL_PushEvent.
//
// Desktop mode: every visible top-level window is a borderless SDL window at
// its screen place showing its presented picture (frame included; plat draws
// frames itself). Changed mode: one full-screen SDL window shows the whole
// virtual screen, the top-level windows composed in their order; at a real
// mode of that size when the screen offers one, else scaled to fit with
// black bars, pointer positions mapped back to the virtual screen.
//
// The keyboard: the screen's focus follows activation, with and without a
// window manager. A window shown without being activated never keeps it, and
// a real focus change (a click the window manager turned into focus, a tool)
// activates the window that got it, unless a newer activation came first.
//
// Moves and destruction from outside: a window the window system or a tool
// moved is moved in plat too (dialogs and boxes are placed over where it
// is); a screen window another program destroyed closes its window as the
// close button does, and an X error never ends the program.
//
// Not done here: several screens, input methods beyond SDL's text input.
#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "display/virtual_display.h"
#include "plat/cursor.h"
#include "plat/display.h"
#include "plat/input.h"
#include "plat/messages.h"
#include "plat/queue.h"
#include "plat/trace.h"
#include "plat/window.h"
#include "sdl/SdlCursors.h"
#include "sdl/SdlKeyMap.h"
#include "sdl/SdlX11.h"
#include "windows/window_system.h"

namespace plat {
namespace {

using Clock = std::chrono::steady_clock;

// Presents at most this often, however often windows are drawn.
constexpr auto kPresentInterval = std::chrono::milliseconds(8);
constexpr auto kRetireDelay = std::chrono::milliseconds(500);
// How long after showing a window that is not active a focus event for it is
// still the window system's answer to the showing.
constexpr auto kShowSettle = std::chrono::milliseconds(1000);
// A move seen on the screen is taken as the window system's own once no
// other has followed it for this long (our own moves reach the screen in
// steps, each reported).
constexpr auto kMoveSettle = std::chrono::milliseconds(150);

struct ScreenWindow {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int textureWidth = 0;
  int textureHeight = 0;
  HICON icon = nullptr;
  uint64_t xWindow = 0;  // 0 when not on X
  bool iconified = false;  // minimised to the window manager's icon or task list
};

class SdlDisplayBackend : public DisplayBackend {
 public:
  SdlDisplayBackend() {
    thread_ = std::thread([this] { run(); });
    std::unique_lock lock(lock_);
    readyChanged_.wait(lock, [this] { return ready_; });
    if (!started_ && thread_.joinable()) {
      lock.unlock();
      thread_.join();
      return;
    }
    // Message boxes need nothing of their own here: the toolkit draws them
    // as dialogs on every display.
  }
  ~SdlDisplayBackend() override { shutdown(2000); }

  const char* name() const override { return "sdl"; }
  bool started() const override { return started_; }
  bool presentsOnItsOwnThread() const override { return true; }

  void windowDrawn(HWND) override { wake(); }

  void topLevelChanged(HWND topLevel) override {
    {
      std::lock_guard guard(lock_);
      changed_.insert(topLevel);
    }
    wake();
  }

  void activated(HWND) override {
    // A real focus change seen before this activation is out of date now.
    ++*focusSerial_;
    {
      std::lock_guard guard(lock_);
      raiseWanted_ = true;
    }
    wake();
  }

  bool desktopMode(DisplayMode* mode) override {
    if (!started_) return false;
    *mode = desktop_;
    return true;
  }

  bool workArea(RECT* area) override {
    if (!started_) return false;
    std::lock_guard guard(lock_);
    if (composed_) {
      *area = RECT{0, 0, composedMode_.width, composedMode_.height};
    } else {
      *area = usable_;
    }
    return true;
  }

  bool applyDisplayMode(const DisplayMode& mode) override {
    if (!started_) return true;
    bool applied = false;
    call([&] { applied = switchMode(mode); }, 5000);
    return applied;
  }

  void cursorChanged() override { wake(); }

  bool foreignForeground(DWORD* process, uint64_t* window) override {
    return started_ && sdl::foreignKeyboardFocus(process, window);
  }

  void shutdown(DWORD timeoutMs) override {
    if (!started_ || stopped_.exchange(true)) return;
    call([this] { closeEverything(); }, timeoutMs);
    {
      std::lock_guard guard(lock_);
      stop_ = true;
    }
    wake();
    if (thread_.joinable()) {
      if (std::this_thread::get_id() == thread_.get_id())
        thread_.detach();
      else
        thread_.join();
    }
  }

 private:
  // ---- requests from other threads -------------------------------------------

  void wake() {
    if (!started_ || wakePending_.exchange(true)) return;
    SDL_Event e{};
    e.type = wakeEvent_;
    SDL_PushEvent(&e);
  }

  // Runs work on the SDL thread and waits up to timeoutMs for it.
  void call(const std::function<void()>& work, DWORD timeoutMs) {
    if (std::this_thread::get_id() == thread_.get_id()) {
      work();
      return;
    }
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    {
      std::lock_guard guard(lock_);
      if (stop_) return;
      requests_.push_back([work, done] {
        work();
        done->set_value();
      });
    }
    wake();
    if (finished.wait_for(std::chrono::milliseconds(timeoutMs)) != std::future_status::ready)
      debugTracef("plat: the SDL thread did not answer within %u ms", timeoutMs);
  }

  // ---- the SDL thread --------------------------------------------------------

  void run() {
    // plat turns SIGINT and SIGTERM into WM_CLOSE itself (close_signals.h).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // Pictures go to the X server as they are, never through OpenGL: the same
    // pixels everywhere, and no graphics driver loaded for them.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const bool ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (!ok) debugTracef("plat: SDL video failed: %s", SDL_GetError());
    if (ok) {
      wakeEvent_ = SDL_RegisterEvents(1);
      SDL_DisplayMode desktop{};
      if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
        // A 24-bit visual stores 32 bits a pixel, which is what the screen reports.
        const int bytes = static_cast<int>(SDL_BYTESPERPIXEL(desktop.format));
        const int bits = bytes >= 3 ? 32 : static_cast<int>(SDL_BITSPERPIXEL(desktop.format));
        desktop_ = DisplayMode{desktop.w, desktop.h, bits};
      }
      SDL_Rect usable{};
      usable_ = SDL_GetDisplayUsableBounds(0, &usable) == 0
                    ? RECT{usable.x, usable.y, usable.x + usable.w, usable.y + usable.h}
                    : RECT{0, 0, desktop_.width, desktop_.height};
      detail::setDesktopMode(desktop_);
      SDL_StartTextInput();
      sdl::keepXErrorsFromEndingTheProgram();
      sdl::watchXEvents();
    }
    {
      std::lock_guard guard(lock_);
      started_ = ok;
      ready_ = true;
    }
    readyChanged_.notify_all();
    if (!ok) {
      SDL_TLSCleanup();
      return;
    }
    loop();
    // SDL's video stays initialised: the process ends next, and what SDL and
    // the X libraries keep stays theirs (unloading them would only lose it).
    // What SDL kept for this thread goes with it.
    SDL_TLSCleanup();
  }

  void loop() {
    auto nextPresent = Clock::now();
    for (;;) {
      int timeout = 1000;
      const auto until = [&](Clock::time_point when) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(when - Clock::now()).count();
        timeout = std::min(timeout, static_cast<int>(std::clamp<int64_t>(left, 0, 1000)));
      };
      if (!pending_.empty()) until(nextPresent);
      if (!retired_.empty()) until(retired_.front().first);
      if (!lost_.empty()) until(lost_.front().first);
      for (const auto& [hwnd, move] : moves_) until(move.due);
      SDL_Event e;
      if (SDL_WaitEventTimeout(&e, timeout)) {
        handle(e);
        while (SDL_PollEvent(&e)) handle(e);
      }
      std::deque<std::function<void()>> requests;
      std::set<HWND> changed;
      bool raiseWanted = false;
      {
        std::lock_guard guard(lock_);
        if (stop_) {
          requests.swap(requests_);
        } else {
          requests.swap(requests_);
          changed.swap(changed_);
          raiseWanted = raiseWanted_;
          raiseWanted_ = false;
        }
      }
      for (auto& request : requests) request();
      if (stopRequested()) return;
      for (HWND hwnd : changed) sync(hwnd);
      followSettledMoves();
      showLostWindowsAgain();
      // The window active now, not the one of the request: a later
      // activation may have come meanwhile.
      if (raiseWanted) raiseWindow(getActiveWindow());
      for (HWND hwnd : takeDirtyWindows()) pending_.insert(hwnd);
      if (!pending_.empty() && Clock::now() >= nextPresent) {
        presentPending();
        nextPresent = Clock::now() + kPresentInterval;
      }
      updateCursor();
      destroyRetired(false);
    }
  }

  bool stopRequested() {
    std::lock_guard guard(lock_);
    return stop_;
  }

  // SDL wakes this thread from other threads with an X event sent to its
  // newest window over a connection of its own; a window destroyed at once
  // may be gone at the X server before that event arrives there, and the X
  // error ends the process. So a dropped window is hidden first and
  // destroyed only when any such event has long been delivered.
  void retire(ScreenWindow& w) {
    if (w.window) SDL_HideWindow(w.window);
    retired_.emplace_back(Clock::now() + kRetireDelay, w);
    w = ScreenWindow{};
  }
  void destroyRetired(bool all) {
    while (!retired_.empty() && (all || retired_.front().first <= Clock::now())) {
      destroyScreenWindow(retired_.front().second);
      retired_.pop_front();
    }
  }

  void closeEverything() {
    destroyRetired(true);
    if (composed_) leaveComposed();
    for (auto& [hwnd, screen] : windows_) destroyScreenWindow(screen);
    windows_.clear();
    ids_.clear();
    shownInactive_.clear();
    cursors_.clear();
  }

  // ---- screen windows ----------------------------------------------------------

  static void destroyScreenWindow(ScreenWindow& w) {
    if (w.texture) SDL_DestroyTexture(w.texture);
    if (w.renderer) SDL_DestroyRenderer(w.renderer);
    if (w.window) SDL_DestroyWindow(w.window);
    w = ScreenWindow{};
  }

  static bool makeScreenWindow(ScreenWindow& w, const char* title, int x, int y, int width, int height, Uint32 flags) {
    w.window = SDL_CreateWindow(title, x, y, std::max(1, width), std::max(1, height), flags);
    if (!w.window) return false;
    w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE);
    if (!w.renderer) {
      destroyScreenWindow(w);
      return false;
    }
    w.xWindow = sdl::xWindowOf(w.window);
    return true;
  }

  // Uploads pixels (0x00RRGGBB rows of width) into the window's texture.
  static bool upload(ScreenWindow& w, const uint32_t* pixels, int width, int height) {
    if (width <= 0 || height <= 0) return false;
    if (!w.texture || w.textureWidth != width || w.textureHeight != height) {
      if (w.texture) SDL_DestroyTexture(w.texture);
      w.texture = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
      w.textureWidth = width;
      w.textureHeight = height;
    }
    return w.texture && SDL_UpdateTexture(w.texture, nullptr, pixels, width * 4) == 0;
  }

  static bool shownOnScreen(HWND hwnd) { return isWindow(hwnd) && !getParent(hwnd) && isWindowVisible(hwnd) && !isIconic(hwnd); }

  // Creates, places, retitles or drops the screen window of a top-level window.
  void sync(HWND hwnd) {
    if (composed_) {
      pending_.insert(hwnd);
      return;
    }
    auto it = windows_.find(hwnd);
    // A minimised window goes to the window manager's icons, where the
    // person finds it to restore it. Without a window manager nothing could
    // bring it back from there: it leaves the screen as a hidden one does.
    const bool iconic = isWindow(hwnd) && !getParent(hwnd) && isWindowVisible(hwnd) && isIconic(hwnd);
    if (iconic && it != windows_.end() && it->second.window && sdl::windowManagerRuns()) {
      if (!it->second.iconified) SDL_MinimizeWindow(it->second.window);
      it->second.iconified = true;
      return;
    }
    if (!shownOnScreen(hwnd)) {
      if (it != windows_.end()) {
        if (it->second.window) {
          ids_.erase(SDL_GetWindowID(it->second.window));
          shownInactive_.erase(SDL_GetWindowID(it->second.window));
        }
        retire(it->second);
        windows_.erase(it);
      }
      return;
    }
    RECT r;
    getWindowRect(hwnd, &r);
    // Never asked of the window: this thread must not wait for its owner.
    const std::string title = detail::storedTitle(hwnd);
    if (it == windows_.end()) {
      ScreenWindow w;
      if (!makeScreenWindow(w, title.c_str(), r.left, r.top, r.right - r.left, r.bottom - r.top,
                            SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN))
        return;
      ids_[SDL_GetWindowID(w.window)] = hwnd;
      it = windows_.emplace(hwnd, w).first;
      if (getActiveWindow() != hwnd) shownInactive_[SDL_GetWindowID(w.window)] = Clock::now() + kShowSettle;
      keyboardToActive();
    } else {
      // A move of the window system's not yet taken over stands (a retitle
      // meanwhile must not put the window back).
      if (it->second.iconified) {
        it->second.iconified = false;
        SDL_RestoreWindow(it->second.window);
      }
      if (!moves_.count(hwnd)) SDL_SetWindowPosition(it->second.window, r.left, r.top);
      SDL_SetWindowSize(it->second.window, std::max<LONG>(1, r.right - r.left), std::max<LONG>(1, r.bottom - r.top));
      SDL_SetWindowTitle(it->second.window, title.c_str());
    }
    showIcon(hwnd, it->second);
    SDL_SetWindowAlwaysOnTop(it->second.window, (getWindowLongPtr(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) ? SDL_TRUE : SDL_FALSE);
    pending_.insert(hwnd);
  }

  // The window's big icon, for the screen's window lists.
  static void showIcon(HWND hwnd, ScreenWindow& w) {
    HICON icon = getWindowIcon(hwnd, ICON_BIG);
    if (icon == w.icon) return;
    w.icon = icon;
    CursorImage image;
    if (!getIconImage(icon, &image)) return;
    if (SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(image.argb.data(), image.width, image.height, 32,
                                                                   image.width * 4, SDL_PIXELFORMAT_ARGB8888)) {
      SDL_SetWindowIcon(w.window, surface);
      SDL_FreeSurface(surface);
    }
  }

  // The keyboard belongs to the active window's screen window, as on a
  // desktop, where the window activated last has it. SDL gives it to each
  // window it shows when no window manager runs (and a window manager may do
  // so too): a window shown without being activated, such as a status window
  // beside the dialog being typed into, hands it back at once. It also covers
  // a window activated before its screen window existed.
  void keyboardToActive() {
    auto it = windows_.find(getActiveWindow());
    if (it != windows_.end() && it->second.window) SDL_SetWindowInputFocus(it->second.window);
  }

  void raiseWindow(HWND hwnd) {
    if (composed_) {
      if (hwnd) lastActive_ = hwnd;
      if (screen_.window) SDL_RaiseWindow(screen_.window);
      pending_.insert(hwnd);
      return;
    }
    auto it = windows_.find(hwnd);
    if (it == windows_.end() || !it->second.window) return;
    shownInactive_.erase(SDL_GetWindowID(it->second.window));
    SDL_RaiseWindow(it->second.window);
    SDL_SetWindowInputFocus(it->second.window);
  }

  void presentPending() {
    std::set<HWND> due;
    due.swap(pending_);
    if (composed_) {
      presentComposed();
      return;
    }
    for (HWND hwnd : due) {
      auto it = windows_.find(hwnd);
      if (it == windows_.end()) continue;
      ScreenWindow& w = it->second;
      bool drawn = false;
      withPresentedFrame(hwnd, [&](const uint32_t* pixels, int width, int height) { drawn = upload(w, pixels, width, height); });
      if (!drawn) continue;
      SDL_RenderClear(w.renderer);
      SDL_RenderCopy(w.renderer, w.texture, nullptr, nullptr);
      SDL_RenderPresent(w.renderer);
    }
  }

  // ---- a changed mode: one full-screen window -----------------------------------

  bool switchMode(const DisplayMode& mode) {
    if (mode == desktop_) {
      if (composed_) leaveComposed();
      return true;
    }
    if (composed_) leaveComposed();
    return enterComposed(mode);
  }

  bool enterComposed(const DisplayMode& mode) {
    for (auto& [hwnd, w] : windows_) destroyScreenWindow(w);
    windows_.clear();
    ids_.clear();
    shownInactive_.clear();
    // A real mode of that size when the screen has one.
    SDL_DisplayMode real{};
    bool exact = false;
    for (int i = 0, n = SDL_GetNumDisplayModes(0); i < n && !exact; ++i)
      exact = SDL_GetDisplayMode(0, i, &real) == 0 && real.w == mode.width && real.h == mode.height;
    const Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN |
                         (exact ? SDL_WINDOW_FULLSCREEN : SDL_WINDOW_FULLSCREEN_DESKTOP);
    const int width = exact ? mode.width : desktop_.width;
    const int height = exact ? mode.height : desktop_.height;
    if (!makeScreenWindow(screen_, "screen", 0, 0, width, height, flags)) return false;
    if (exact && SDL_SetWindowDisplayMode(screen_.window, &real) != 0) exact = false;
    int shownWidth = width, shownHeight = height;
    SDL_GetWindowSize(screen_.window, &shownWidth, &shownHeight);
    // Scaled to fit, keeping the shape: bars where the shapes differ.
    const double scale = std::min(static_cast<double>(shownWidth) / mode.width, static_cast<double>(shownHeight) / mode.height);
    box_.w = std::max(1, static_cast<int>(mode.width * scale));
    box_.h = std::max(1, static_cast<int>(mode.height * scale));
    box_.x = (shownWidth - box_.w) / 2;
    box_.y = (shownHeight - box_.h) / 2;
    const bool wholeScale = scale == static_cast<int>(scale);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, wholeScale ? "nearest" : "linear");
    canvas_.assign(static_cast<size_t>(mode.width) * mode.height, 0);
    {
      std::lock_guard guard(lock_);
      composed_ = true;
      composedMode_ = mode;
    }
    screenId_ = SDL_GetWindowID(screen_.window);
    SDL_RaiseWindow(screen_.window);
    SDL_SetWindowInputFocus(screen_.window);
    presentComposed();
    debugTracef("plat: screen %dx%d shown %s", mode.width, mode.height, exact ? "in that real mode" : "scaled to fit");
    return true;
  }

  void leaveComposed() {
    destroyScreenWindow(screen_);
    {
      std::lock_guard guard(lock_);
      composed_ = false;
    }
    screenId_ = 0;
    canvas_.clear();
    // Every top-level window gets its own screen window back.
    enumWindows([this](HWND hwnd) {
      sync(hwnd);
      return true;
    });
  }

  void presentComposed() {
    if (!screen_.window) return;
    const int cw = composedMode_.width, ch = composedMode_.height;
    std::fill(canvas_.begin(), canvas_.end(), 0);
    std::vector<HWND> order, topmost;
    enumWindows([&](HWND hwnd) {
      if (shownOnScreen(hwnd)) ((getWindowLongPtr(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) ? topmost : order).push_back(hwnd);
      return true;
    });
    order.insert(order.end(), topmost.begin(), topmost.end());
    for (HWND hwnd : order) {
      RECT r;
      if (!getWindowRect(hwnd, &r)) continue;
      withPresentedFrame(hwnd, [&](const uint32_t* pixels, int width, int height) {
        const int x0 = std::max<LONG>(0, r.left), y0 = std::max<LONG>(0, r.top);
        const int x1 = std::min<LONG>(cw, r.left + width), y1 = std::min<LONG>(ch, r.top + height);
        for (int y = y0; y < y1; ++y)
          std::copy_n(pixels + static_cast<size_t>(y - r.top) * width + (x0 - r.left), std::max(0, x1 - x0),
                      canvas_.begin() + static_cast<ptrdiff_t>(y) * cw + x0);
      });
    }
    if (!upload(screen_, canvas_.data(), cw, ch)) return;
    SDL_SetRenderDrawColor(screen_.renderer, 0, 0, 0, 255);
    SDL_RenderClear(screen_.renderer);
    SDL_RenderCopy(screen_.renderer, screen_.texture, nullptr, &box_);
    SDL_RenderPresent(screen_.renderer);
  }

  // ---- events -------------------------------------------------------------------

  // The top-level window an SDL window shows (null for the full-screen one).
  HWND windowOf(Uint32 id) {
    auto it = ids_.find(id);
    return it == ids_.end() || !isWindow(it->second) ? nullptr : it->second;
  }

  // An SDL window's pixel as a point of the virtual screen.
  bool screenPoint(Uint32 id, int x, int y, POINT* screen, HWND* topLevel) {
    *topLevel = nullptr;
    if (composed_ && id == screenId_) {
      const int lx = static_cast<int>(static_cast<int64_t>(x - box_.x) * composedMode_.width / box_.w);
      const int ly = static_cast<int>(static_cast<int64_t>(y - box_.y) * composedMode_.height / box_.h);
      *screen = POINT{std::clamp(lx, 0, composedMode_.width - 1), std::clamp(ly, 0, composedMode_.height - 1)};
      return true;
    }
    HWND hwnd = windowOf(id);
    RECT r;
    if (!hwnd || !getWindowRect(hwnd, &r)) return false;
    *screen = POINT{r.left + x, r.top + y};
    *topLevel = hwnd;
    return true;
  }

  static MouseButton buttonOf(Uint8 button) {
    return button == SDL_BUTTON_RIGHT ? MouseButton::right : button == SDL_BUTTON_MIDDLE ? MouseButton::middle : MouseButton::left;
  }

  void handle(const SDL_Event& e) {
    if (e.type == wakeEvent_) {
      wakePending_ = false;
      return;
    }
    switch (e.type) {
      case SDL_SYSWMEVENT:
        if (const uint64_t gone = sdl::destroyedXWindow(e)) destroyedOutside(gone);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const sdl::MappedKey key = sdl::mapKey(e.key.keysym);
        if (key.virtualKey) injectKey(key.virtualKey, e.type == SDL_KEYDOWN, key.scanCode, key.extended);
        break;
      }
      case SDL_TEXTINPUT:
        injectTextInput(e.text.text);
        break;
      case SDL_MOUSEMOTION: {
        POINT p;
        HWND top;
        if (screenPoint(e.motion.windowID, e.motion.x, e.motion.y, &p, &top)) {
          lastPointer_ = p;
          lastPointerTop_ = top;
          injectMouseMoveAt(p, top);
        }
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (e.button.button != SDL_BUTTON_LEFT && e.button.button != SDL_BUTTON_RIGHT && e.button.button != SDL_BUTTON_MIDDLE)
          break;
        POINT p;
        HWND top;
        if (screenPoint(e.button.windowID, e.button.x, e.button.y, &p, &top)) {
          lastPointer_ = p;
          lastPointerTop_ = top;
          injectMouseButtonAt(p, top, buttonOf(e.button.button), e.type == SDL_MOUSEBUTTONDOWN);
        }
        break;
      }
      case SDL_MOUSEWHEEL: {
        int notches = e.wheel.y;
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        if (notches) injectMouseWheelAt(lastPointer_, lastPointerTop_, notches * WHEEL_DELTA);
        break;
      }
      case SDL_WINDOWEVENT:
        windowEvent(e.window);
        break;
      default:
        break;
    }
  }

  void windowEvent(const SDL_WindowEvent& e) {
    const bool screen = composed_ && e.windowID == screenId_;
    HWND hwnd = screen ? (isWindow(lastActive_) ? lastActive_ : getActiveWindow()) : windowOf(e.windowID);
    switch (e.event) {
      case SDL_WINDOWEVENT_CLOSE:
        // As the frame's close button: the window's procedure decides.
        if (hwnd) (void)postMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
      // The window manager's restore of a minimised window (its task list,
      // its keys) is the window's as its frame buttons are. Its minimise is
      // not taken over: a window unmapped or destroyed from outside reports
      // one too, and such a window is closing, not minimised.
      case SDL_WINDOWEVENT_RESTORED:
        if (!screen && hwnd && isIconic(hwnd)) (void)postMessage(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
        break;
      case SDL_WINDOWEVENT_EXPOSED:
        if (screen || hwnd) pending_.insert(hwnd);
        break;
      case SDL_WINDOWEVENT_MOVED:
        if (!screen && hwnd) movedOnScreen(hwnd, e.data1, e.data2);
        break;
      // Focus events come late and in bursts: only where the keyboard is now counts.
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        if (keyboardGivenOnShow(e.windowID, hwnd)) {
          keyboardToActive();
          break;
        }
        if (hwnd && SDL_GetKeyboardFocus() == SDL_GetWindowFromID(e.windowID)) activateOnOwner(hwnd, true);
        break;
      case SDL_WINDOWEVENT_FOCUS_LOST:
        shownInactive_.erase(e.windowID);
        if (hwnd && SDL_GetKeyboardFocus() == nullptr) activateOnOwner(hwnd, false);
        break;
      default:
        break;
    }
  }

  // The keyboard came to a window that was not active because it was shown:
  // the window system's doing (SDL gives the keyboard to each window it shows
  // when no window manager runs; a window manager may too), not the user's.
  // Only the first focus event after the showing is its answer.
  bool keyboardGivenOnShow(Uint32 id, HWND hwnd) {
    auto it = shownInactive_.find(id);
    if (it == shownInactive_.end()) return false;
    const bool settling = Clock::now() < it->second;
    shownInactive_.erase(it);
    return settling && hwnd && getActiveWindow() != hwnd;
  }

  // Real focus moves activation; the owner does it, so its messages come on
  // its thread. By then a later focus change or activation may have come:
  // only the newest counts, or two windows would take turns.
  void activateOnOwner(HWND hwnd, bool gained) {
    const ThreadId owner = getWindowThreadId(hwnd);
    if (!owner) return;
    const uint64_t serial = ++*focusSerial_;
    detail::postTaskToThread(owner, [latest = focusSerial_, hwnd, gained, serial] {
      if (!isWindow(hwnd) || *latest != serial) return;
      if (gained && getActiveWindow() != hwnd) setActiveWindow(hwnd);
      if (!gained && getActiveWindow() == hwnd) setActiveWindow(nullptr);
    });
  }

  // ---- moves and destruction from outside -------------------------------------------

  struct SeenMove {
    POINT to;
    Clock::time_point due;
  };

  // A place the screen reports for a window: ours (plat has the window
  // there, or is moving it and a newer report follows) or the window
  // system's, taken once it has settled.
  void movedOnScreen(HWND hwnd, int x, int y) {
    RECT r;
    if (!getWindowRect(hwnd, &r)) return;
    if (r.left == x && r.top == y) {
      moves_.erase(hwnd);
      return;
    }
    moves_[hwnd] = SeenMove{POINT{x, y}, Clock::now() + kMoveSettle};
  }

  // The window goes where the screen has it, moved by its owner (so its
  // messages come on its thread); this thread never waits for that.
  void followSettledMoves() {
    const auto now = Clock::now();
    for (auto it = moves_.begin(); it != moves_.end();) {
      if (it->second.due > now) {
        ++it;
        continue;
      }
      const HWND hwnd = it->first;
      const POINT to = it->second.to;
      it = moves_.erase(it);
      const ThreadId owner = getWindowThreadId(hwnd);
      if (!owner || composed_) continue;
      detail::postTaskToThread(owner, [hwnd, to] {
        RECT r;
        if (isWindow(hwnd) && getWindowRect(hwnd, &r) && (r.left != to.x || r.top != to.y))
          setWindowPos(hwnd, nullptr, to.x, to.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      });
    }
  }

  // Another program destroyed a screen window (xdotool windowclose, a
  // window manager's kill): its window is asked to close, as by the close
  // button. A window that stays (its procedure refused) is shown again a
  // little later in a new screen window.
  void destroyedOutside(uint64_t xWindow) {
    HWND hwnd = nullptr;
    if (composed_ && screen_.xWindow == xWindow) {
      hwnd = isWindow(lastActive_) ? lastActive_ : getActiveWindow();
      retire(screen_);
      screenId_ = 0;
    } else {
      for (auto it = windows_.begin(); it != windows_.end(); ++it) {
        if (it->second.xWindow != xWindow) continue;
        hwnd = it->first;
        const Uint32 id = SDL_GetWindowID(it->second.window);
        ids_.erase(id);
        shownInactive_.erase(id);
        retire(it->second);
        windows_.erase(it);
        break;
      }
    }
    if (!hwnd) return;
    debugTracef("plat: the screen window of %p was destroyed from outside", static_cast<void*>(hwnd));
    (void)postMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    lost_.emplace_back(Clock::now() + kRetireDelay, hwnd);
  }

  void showLostWindowsAgain() {
    while (!lost_.empty() && lost_.front().first <= Clock::now()) {
      const HWND hwnd = lost_.front().second;
      lost_.pop_front();
      if (composed_ && !screen_.window) {
        enterComposed(composedMode_);
      } else if (!composed_) {
        sync(hwnd);
      }
    }
  }

  // ---- the pointer ------------------------------------------------------------------

  void updateCursor() {
    const HCURSOR cursor = getCursor();
    const bool visible = cursorShowCount() >= 0 && cursor != nullptr;
    if (visible != cursorVisible_) {
      SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
      cursorVisible_ = visible;
    }
    if (!visible || cursor == shownCursor_) return;
    if (SDL_Cursor* sdlCursor = cursors_.cursorFor(cursor)) {
      SDL_SetCursor(sdlCursor);
      shownCursor_ = cursor;
    }
  }

  // ---- state ---------------------------------------------------------------------------

  std::thread thread_;
  std::mutex lock_;  // guards what other threads hand over
  std::condition_variable readyChanged_;
  bool ready_ = false;
  std::atomic<bool> started_{false};
  std::atomic<bool> stopped_{false};
  bool stop_ = false;
  std::deque<std::function<void()>> requests_;
  std::set<HWND> changed_;
  bool raiseWanted_ = false;
  // Counts real focus changes and activations (see activateOnOwner).
  // Shared with the tasks, which may outlive the backend at exit.
  std::shared_ptr<std::atomic<uint64_t>> focusSerial_ = std::make_shared<std::atomic<uint64_t>>(0);
  Uint32 wakeEvent_ = 0;
  std::atomic<bool> wakePending_{false};
  DisplayMode desktop_;
  RECT usable_{};
  bool composed_ = false;  // written on the SDL thread under lock_
  DisplayMode composedMode_;

  // Only the SDL thread touches these.
  std::map<HWND, ScreenWindow> windows_;
  // Screen windows dropped lately, hidden, destroyed once kRetireDelay has passed.
  std::deque<std::pair<Clock::time_point, ScreenWindow>> retired_;
  std::map<Uint32, HWND> ids_;
  // Screen windows shown while another window was active, until when their
  // first focus event is taken as the showing's (keyboardGivenOnShow).
  std::map<Uint32, Clock::time_point> shownInactive_;
  std::set<HWND> pending_;
  // Places the screen reported that are not plat's, until they settle.
  std::map<HWND, SeenMove> moves_;
  // Windows whose screen window was destroyed from outside, and when to show
  // them again should they still stand.
  std::deque<std::pair<Clock::time_point, HWND>> lost_;
  ScreenWindow screen_;
  Uint32 screenId_ = 0;
  SDL_Rect box_{0, 0, 1, 1};
  std::vector<uint32_t> canvas_;
  HWND lastActive_ = nullptr;
  POINT lastPointer_;
  HWND lastPointerTop_ = nullptr;
  sdl::CursorCache cursors_;
  bool cursorVisible_ = true;
  HCURSOR shownCursor_ = nullptr;
};

const bool registered = [] {
  registerDisplayBackend("sdl", [] { return std::make_unique<SdlDisplayBackend>(); });
  return true;
}();

}  // namespace
}  // namespace plat
