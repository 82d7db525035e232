// zev_game_host: a stand-in for the shell's game hosting, for people and
// tests: loads the game library through the module loader (as the shell
// does), gives it a window of its own and the shell's two callbacks, and
// runs until the game ends by itself or the window is closed. Keys and
// activation go on to the game's thread, as the shell forwards them.
//   zev_game_host [--library PATH] [--nickname NAME] [--age N] [--userid N] [--window]
// --library defaults to Zantor.so beside this program; --window shows the
// game in a real window (the SDL2 display backend; ZEV_DISPLAY=sdl does the
// same), else it runs headless. Exit code 0 when the game ended, 1 when it
// did not start.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/core/ClientDLL.h"
#include "plat/messages.h"
#include "plat/module.h"
#include "plat/path.h"
#include "plat/queue.h"
#include "plat/window.h"

namespace {
std::string gAge = "25";
std::string gUserId = "1001";
bool gClosed = false;
plat::ThreadId gGameThread = 0;

// Keyboard messages, which the shell forwards to the game's thread: the
// game's window is a child of this one and never holds the keyboard focus.
bool isKeyboardMessage(plat::UINT message) { return message >= plat::WM_KEYDOWN && message <= plat::WM_SYSCHAR; }

const char* queryValue(const char* name) {
  if (std::strcmp(name, "age") == 0) return gAge.c_str();
  if (std::strcmp(name, "userid") == 0) return gUserId.c_str();
  return "";
}
uint32_t transformValue(uint32_t value) { return value; }

plat::LRESULT hostProc(plat::HWND window, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
  if (message == plat::WM_CLOSE) {
    gClosed = true;
    return 0;
  }
  if (message == plat::WM_ACTIVATE && gGameThread) (void)plat::postThreadMessage(gGameThread, message, wParam, lParam);
  return plat::defWindowProc(window, message, wParam, lParam);
}

int usage() {
  std::fprintf(stderr, "usage: zev_game_host [--library PATH] [--nickname NAME] [--age N] [--userid N] [--window]\n");
  return 2;
}

std::string folderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}
}  // namespace

int main(int argc, char** argv) {
  std::string library;
  std::string nickname = "player";
  for (int i = 1; i < argc; ++i) {
    const std::string key = argv[i];
    if (key == "--window") {
      setenv("ZEV_DISPLAY", "sdl", 1);
      continue;
    }
    if (i + 1 >= argc) return usage();
    const std::string value = argv[++i];
    if (key == "--library") library = value;
    else if (key == "--nickname") nickname = value;
    else if (key == "--age") gAge = value;
    else if (key == "--userid") gUserId = value;
    else return usage();
  }
  if (library.empty()) library = folderOf(plat::programPath()) + "/Zantor.so";

  std::string error;
  plat::HMODULE module = plat::loadModule(library, &error);
  if (!module) {
    std::fprintf(stderr, "zev_game_host: cannot load %s: %s\n", library.c_str(), error.c_str());
    return 1;
  }
  auto start = reinterpret_cast<ClientDLLstartProc>(plat::getProcAddress(module, "ClientDLLstart"));
  auto stop = reinterpret_cast<ClientDLLstopProc>(plat::getProcAddress(module, "ClientDLLstop"));
  if (!start || !stop) {
    std::fprintf(stderr, "zev_game_host: %s lacks ClientDLLstart or ClientDLLstop\n", library.c_str());
    plat::freeModule(module);
    return 1;
  }

  plat::WindowClass windowClass;
  windowClass.windowProc = &hostProc;
  windowClass.className = "ZevGameHost";
  plat::registerClass(windowClass);
  plat::HWND window = plat::createWindow(0, "ZevGameHost", "Zantor", plat::WS_OVERLAPPED | plat::WS_VISIBLE, 0, 0, 640,
                                         480, nullptr, nullptr, nullptr, nullptr);
  plat::RECT client = {};
  plat::getClientRect(window, &client);
  const int id = start(module, window, 0, 0, client.right - client.left, client.bottom - client.top, "certificate",
                       11, nickname.c_str(), &transformValue, &queryValue);
  if (id == 0) {
    std::fprintf(stderr, "zev_game_host: the game did not start\n");
    plat::destroyWindow(window);
    plat::freeModule(module);
    return 1;
  }
  gGameThread = static_cast<plat::ThreadId>(id);
  std::printf("zev_game_host: game thread %d started for %s\n", id, nickname.c_str());
  std::fflush(stdout);
  plat::MSG msg;
  // The game posts WM_QUIT to this window when it ends by itself.
  while (!gClosed && plat::getMessage(&msg, nullptr, 0, 0) > 0) {
    if (isKeyboardMessage(msg.message)) {
      (void)plat::postThreadMessage(gGameThread, msg.message, msg.wParam, msg.lParam);
      continue;
    }
    plat::translateMessage(&msg);
    plat::dispatchMessage(&msg);
  }
  stop();
  std::printf("zev_game_host: the game ended\n");
  plat::destroyWindow(window);
  // The library stays loaded until the process ends, as the shell keeps it:
  // its sound mixer's state lives for the process once made.
  return 0;
}

// The game library serves its own objects from calloc/free while the C++
// runtime of this program uses operator new (both end in the same malloc);
// a sanitizer build of this host must not take that crossing for a fault.
extern "C" const char* __asan_default_options() { return "alloc_dealloc_mismatch=0"; }
