// Under a real X server (Xvfb, started and stopped here by its id), a window of
// the SDL2 backend shows the same picture as its framebuffer. The screen is
// read back with ImageMagick's import. Skipped when Xvfb or SDL2 is missing.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#if ZEV_TEST_HAVE_SDL2
#include <SDL2/SDL.h>
#endif

#include "plat/display.h"
#include "plat/input.h"
#include "plat/messages.h"
#include "plat/gdi.h"
#include "plat/queue.h"
#include "plat/text.h"
#include "plat/window.h"

extern char** environ;

namespace plat {
namespace {

struct Seen {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
// Global because a window procedure is a plain function and cannot capture a test's locals.
std::vector<Seen> seen;

// Notes the mouse and key messages the test looks for, then leaves the normal handling to
// defWindowProc.
LRESULT plainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDOWN || message == WM_KEYDOWN || message == WM_MOUSEMOVE)
    seen.push_back(Seen{message, wParam, lParam});
  return defWindowProc(hwnd, message, wParam, lParam);
}

// Runs a private Xvfb for as long as the object lives. start() returns false when no server could
// be brought up, and the test then skips.
class XServer {
 public:
  bool start() {
    if (!std::filesystem::exists("/usr/bin/Xvfb")) return false;
    // The process id spreads the starting number over 40 to 89, so test runs side by side seldom
    // try the same display: id 1234 starts at 74.
    for (int n = 40 + getpid() % 50; n < 140; ++n) {
      std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
      // By X convention a lock file means that the display number is taken.
      if (std::filesystem::exists(lock)) continue;
      display_ = ":" + std::to_string(n);
      socket_ = "/tmp/.X11-unix/X" + std::to_string(n);
      std::vector<std::string> args = {"/usr/bin/Xvfb", display_, "-screen", "0", "320x240x24", "-nolisten", "tcp"};
      std::vector<char*> argv;
      // argv only points into args, so args must stay unchanged until the spawn.
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
      // The server needs a moment to open its socket.
      for (int i = 0; i < 100 && !std::filesystem::exists(socket_); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      // The wait lasts up to 100 times 50 ms, 5 seconds. If the socket never appears, pid_ is set
      // all the same and the destructor stops the server.
      return std::filesystem::exists(socket_);
    }
    return false;
  }
  ~XServer() {
    // The check matters because kill with -1 would signal every process the user may signal.
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status;
      // Collects the ended server, which would otherwise stay behind as a zombie.
      waitpid(pid_, &status, 0);
    }
  }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_, socket_;
};

TEST(SdlBackend, WindowShowsTheFramebuffer) {
  XServer x;
  if (!x.start()) GTEST_SKIP() << "no Xvfb";
  // Both variables are set before this test first asks for the backend.
  setenv("DISPLAY", x.display().c_str(), 1);
  setenv("ZEV_DISPLAY", "sdl", 1);
  if (std::string(activeDisplayBackend().name()) != "sdl") GTEST_SKIP() << "built without SDL2";

  WindowClass wc;
  wc.className = "SdlTestWindow";
  wc.windowProc = plainProc;
  ASSERT_NE(registerClass(wc), 0);
  HWND top = createWindow(0, "SdlTestWindow", "picture", WS_POPUP | WS_VISIBLE, 10, 20, 64, 48, nullptr, nullptr,
                          nullptr, nullptr);
  ASSERT_NE(top, nullptr);
  HDC dc = getDC(top);
  HBRUSH blue = createSolidBrush(rgb(0, 0, 200));
  HBRUSH red = createSolidBrush(rgb(230, 20, 20));
  RECT all{0, 0, 64, 48}, box{8, 6, 30, 20};
  fillRect(dc, &all, blue);
  fillRect(dc, &box, red);
  HFONT font = createFont(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  HFONT oldFont = selectObject(dc, font);
  setBkMode(dc, TRANSPARENT);
  setTextColor(dc, rgb(255, 255, 0));
  textOut(dc, 34, 24, "Hi!", 3);
  // The font must be out of the context before it is deleted.
  selectObject(dc, oldFont);
  releaseDC(top, dc);
  deleteObject(font);
  deleteObject(blue);
  deleteObject(red);

  // A few pump passes: the dirty window is presented, SDL's events served.
  std::string shot = std::filesystem::temp_directory_path() / ("zev-sdl-" + std::to_string(getpid()) + ".png");
  std::vector<uint32_t> screen;
  int sw = 0, sh = 0;
  std::vector<uint32_t> expected;
  int w = 0, h = 0;
  ASSERT_TRUE(readWindowPixels(top, &expected, &w, &h));
  bool same = false;
  // Each try presents the window again and takes a new screenshot, up to 20 times, until the
  // pictures agree.
  for (int attempt = 0; attempt < 20 && !same; ++attempt) {
    MSG msg;
    while (peekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) dispatchMessage(&msg);
    invalidateRect(top, nullptr, 0);
    markWindowDirty(top);
    presentDirtyWindows();
    std::string command = "/usr/bin/import -display " + x.display() + " -window root png:" + shot;
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_TRUE(loadPng(shot, &screen, &sw, &sh));
    // The window stands at (10, 20), so its pixel (0, 0) is compared with column 10, row 20 of the
    // screen. The mask leaves out the top byte, which holds no colour.
    same = true;
    for (int y = 0; y < h && same; ++y)
      for (int xx = 0; xx < w && same; ++xx)
        same = (screen[static_cast<size_t>(y + 20) * sw + xx + 10] & 0xFFFFFF) ==
               (expected[static_cast<size_t>(y) * w + xx] & 0xFFFFFF);
    if (!same) std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the X server draws asynchronously
  }
  std::filesystem::remove(shot);
  EXPECT_TRUE(same) << "the window on the X screen differs from its framebuffer";
  // Pixel (10, 10) lies inside the red box, and rgb(230, 20, 20) is E6 14 14. Without this check
  // two blank pictures would also count as equal.
  EXPECT_EQ(expected[static_cast<size_t>(10) * w + 10] & 0xFFFFFF, 0xE61414u) << "the picture was drawn";

#if ZEV_TEST_HAVE_SDL2
  // Events of the SDL window arrive as window messages.
  SDL_Window* window = nullptr;
  // The SDL window is found by its title among the low ids, since the test holds only the HWND.
  for (Uint32 id = 1; id < 16 && !window; ++id)
    if (SDL_Window* candidate = SDL_GetWindowFromID(id);
        candidate && std::string(SDL_GetWindowTitle(candidate)) == "picture")
      window = candidate;
  ASSERT_NE(window, nullptr);
  // Key messages go to the window with the focus.
  setFocus(top);
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.windowID = SDL_GetWindowID(window);
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = SDL_PRESSED;
  e.button.x = 5;
  e.button.y = 6;
  SDL_PushEvent(&e);
  SDL_Event k{};
  k.type = SDL_KEYDOWN;
  k.key.windowID = e.button.windowID;
  k.key.keysym.sym = SDLK_a;
  k.key.state = SDL_PRESSED;
  SDL_PushEvent(&k);
  // Drops what the earlier pumping recorded, so only messages dispatched from here on count.
  seen.clear();
  MSG msg;
  for (int pass = 0; pass < 3; ++pass)
    while (peekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) dispatchMessage(&msg);
  bool click = false, key = false;
  for (const Seen& m : seen) {
    // The position is packed with x in the low word and y in the high word: (5, 6) is 0x00060005.
    if (m.message == WM_LBUTTONDOWN && loWord(static_cast<uintptr_t>(m.lParam)) == 5 &&
        hiWord(static_cast<uintptr_t>(m.lParam)) == 6)
      click = true;
    // SDL names the key by its lower-case letter, the window message by the upper-case one.
    if (m.message == WM_KEYDOWN && m.wParam == 'A') key = true;
  }
  EXPECT_TRUE(click) << "a left click at (5, 6)";
  EXPECT_TRUE(key) << "key A";

  // Another display mode for the session shows the windows full screen.
  ASSERT_TRUE(changeDisplayMode(DisplayMode{640, 480, 32}));
  EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
  restoreDisplayMode();
  // Going back to the normal mode must also take the window out of full screen.
  EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
#endif
  destroyWindow(top);
}

}  // namespace
}  // namespace plat
