// pageview: shows a page in the HTML control, in a real window (SDL2) or
// headless into a PNG, to look at pages and at the testbed's content.
//
//   pageview [--size WxH] [--palette] [--png OUT] URL|FILE
//
// A URL is fetched as the shell would fetch it ("http://host[:port]/path",
// the scheme optional). A FILE is served from its folder by python3's
// http.server on a loopback port of its own, started and stopped here, so
// that its images and frames load as they would from a web server.
// In the window: Up, Down, Page Up, Page Down, Home and End scroll; the
// window's close button ends the viewer.
#include <netinet/in.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "html/HTMLDisplay.h"
#include "html/HTTPRequestMgr.h"
#include "plat/display.h"
#include "plat/input.h"
#include "plat/queue.h"
#include "plat/scroll.h"
#include "plat/socket.h"
#include "plat/spawn.h"
#include "plat/thread.h"
#include "plat/window.h"

namespace {

struct Options {
  int width = 800, height = 600;
  bool palette = false;
  std::string png;
  std::string target;
};

bool ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--size" && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%dx%d", &o.width, &o.height) != 2 || o.width < 50 || o.height < 50) return false;
    } else if (a == "--palette") {
      o.palette = true;
    } else if (a == "--png" && i + 1 < argc) {
      o.png = argv[++i];
    } else if (!a.empty() && a[0] != '-' && o.target.empty()) {
      o.target = a;
    } else {
      return false;
    }
  }
  return !o.target.empty();
}

// A loopback port that was free a moment ago; 0 when none could be had.
int FreePort() {
  plat::SOCKET s = plat::createSocket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int length = sizeof a;
  const bool bound = plat::bindSocket(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0 &&
                     plat::localAddress(s, reinterpret_cast<sockaddr*>(&a), &length) == 0;
  plat::closeSocket(s);
  return bound ? ntohs(a.sin_port) : 0;
}

bool Accepts(int port) {
  plat::SOCKET s = plat::createSocket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = plat::connectSocket(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
  plat::closeSocket(s);
  return ok;
}

// python3's http.server over a file's folder, for as long as the viewer runs.
class FileServer {
 public:
  bool Start(const std::string& file, std::string& url) {
    std::string folder = ".", name = file;
    if (size_t slash = file.rfind('/'); slash != std::string::npos) {
      folder = file.substr(0, slash);
      name = file.substr(slash + 1);
    }
    const int port = FreePort();
    if (port == 0) {
      std::fprintf(stderr, "pageview: no free loopback port for the file server\n");
      return false;
    }
    plat::SpawnResult r = plat::startProgram(
        {"python3", "-m", "http.server", std::to_string(port), "--bind", "127.0.0.1", "--directory", folder});
    if (r.error != 0) {
      std::fprintf(stderr, "pageview: cannot start python3's http.server (%s)\n", std::strerror(r.error));
      return false;
    }
    pid_ = r.pid;
    for (int i = 0; i < 250 && !Accepts(port); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    url = "127.0.0.1:" + std::to_string(port) + "/" + name;
    return true;
  }
  ~FileServer() {
    if (pid_ > 0) ::kill(pid_, SIGTERM);
  }

 private:
  pid_t pid_ = -1;
};

struct Viewer {
  html::HTMLDisplay* display = nullptr;
  bool loaded = false;
  plat::WPARAM result = 0;
};
Viewer viewer;

plat::LRESULT FrameProc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
  switch (message) {
    case html::WM_PAGE_LOADED:
      viewer.loaded = true;
      viewer.result = wParam;
      if (viewer.display) {
        const std::string& title = viewer.display->Document().title;
        plat::setWindowText(hwnd, (title.empty() ? std::string("(untitled)") : title) + " - ZEV page viewer");
      }
      return 0;
    case plat::WM_SIZE:
      if (viewer.display) {
        html::RECT r{0, 0, static_cast<int>(lParam & 0xFFFF) - 1, static_cast<int>((lParam >> 16) & 0xFFFF) - 1};
        viewer.display->SetRect(&r);
      }
      return 0;
    case plat::WM_KEYDOWN: {
      if (!viewer.display) return 0;
      int code = -1;
      switch (wParam) {
        case plat::VK_UP: code = plat::SB_LINEUP; break;
        case plat::VK_DOWN: code = plat::SB_LINEDOWN; break;
        case plat::VK_PRIOR: code = plat::SB_PAGEUP; break;
        case plat::VK_NEXT: code = plat::SB_PAGEDOWN; break;
        case plat::VK_HOME: code = plat::SB_TOP; break;
        case plat::VK_END: code = plat::SB_BOTTOM; break;
      }
      if (code == plat::SB_TOP || code == plat::SB_BOTTOM) {
        // The control knows thumb positions, not Home and End: go there by thumb.
        plat::SCROLLINFO info;
        info.fMask = plat::SIF_RANGE;
        plat::getScrollInfo(viewer.display->GetHwnd(), plat::SB_VERT, &info);
        info.fMask = plat::SIF_POS;
        info.nPos = code == plat::SB_TOP ? 0 : info.nMax;
        plat::setScrollInfo(viewer.display->GetHwnd(), plat::SB_VERT, &info, false);
        plat::sendMessage(viewer.display->GetHwnd(), plat::WM_VSCROLL, plat::SB_THUMBPOSITION, 0);
      } else if (code >= 0) {
        plat::sendMessage(viewer.display->GetHwnd(), plat::WM_VSCROLL, static_cast<plat::WPARAM>(code), 0);
      }
      return 0;
    }
    case plat::WM_DESTROY:
      plat::postQuitMessage(0);
      return 0;
    default:
      return plat::defWindowProc(hwnd, message, wParam, lParam);
  }
}

void PumpUntil(const std::function<bool()>& done, int seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done() && std::chrono::steady_clock::now() < end) {
    plat::MSG msg;
    while (plat::peekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) {
      plat::translateMessage(&msg);
      plat::dispatchMessage(&msg);
    }
    plat::waitForMessage(20);
  }
}

}  // namespace

// Ctrl-C and SIGTERM end the viewer through its message loop, so the file
// server it started is stopped on the way out.
void QuitOnSignals() {
  // The main thread's queue is made first: a WM_QUIT posted to a thread
  // without one is lost, and a signal that came before the window would then
  // leave the viewer running and its file server behind.
  plat::MSG none;
  (void)plat::peekMessage(&none, nullptr, 0, 0, plat::PM_NOREMOVE);
  static sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  plat::ThreadId main = plat::currentThreadId();
  std::thread([main] {
    // A quit the queue refuses (it is full) is asked again at the next signal.
    int signal = 0;
    while (sigwait(&signals, &signal) == 0 && !plat::postThreadMessage(main, plat::WM_QUIT, 0, 0)) {
    }
  }).detach();
}

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr, "usage: pageview [--size WxH] [--palette] [--png OUT] URL|FILE\n");
    return 2;
  }
  // A person at a display gets a real window; a PNG is drawn headless. The
  // backend is fixed by the first message call, so this comes before any.
  if (!options.png.empty()) setenv("ZEV_DISPLAY", "headless", 1);
  else if (!std::getenv("ZEV_DISPLAY") && std::getenv("DISPLAY")) setenv("ZEV_DISPLAY", "sdl", 1);
  QuitOnSignals();
  if (options.palette) plat::setVirtualDisplay({1024, 768, 8});

  FileServer server;
  std::string url = options.target;
  struct stat st;
  if (url.find("://") == std::string::npos && ::stat(url.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    if (!server.Start(url, url)) return 1;
  }

  plat::WindowClass wc;
  wc.windowProc = FrameProc;
  wc.className = "ZevPageViewer";
  plat::registerClass(wc);
  plat::HWND frame = plat::createWindow(0, wc.className, "ZEV page viewer", plat::WS_OVERLAPPEDWINDOW | plat::WS_VISIBLE,
                                        40, 40, options.width, options.height, nullptr, nullptr, nullptr, nullptr);
  if (!frame) {
    std::fprintf(stderr, "pageview: cannot create the window\n");
    return 1;
  }
  // The page fills the frame's client area, which is smaller than the
  // window when the display draws a frame around it.
  plat::RECT client{0, 0, options.width, options.height};
  (void)plat::getClientRect(frame, &client);
  const int width = client.right - client.left, height = client.bottom - client.top;
  html::HTMLDisplay display;
  viewer.display = &display;
  display.Create(frame, 0, 0, width, height, false);
  html::RECT r{0, 0, width - 1, height - 1};
  display.SetRect(&r);
  display.Navigate(url.c_str());

  if (!options.png.empty()) {
    PumpUntil([] { return viewer.loaded; }, 60);
    // Give the page's images and frames a moment to arrive and be drawn.
    auto settle = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    PumpUntil([&] { return std::chrono::steady_clock::now() > settle; }, 3);
    bool saved = plat::saveWindowPng(frame, options.png);
    std::printf("%s: %s, %dx%d page, %s\n", url.c_str(), viewer.result ? "loaded" : "error page",
                display.DocumentWidth(), display.DocumentHeight(), saved ? options.png.c_str() : "PNG not written");
    plat::destroyWindow(frame);
    return saved && viewer.result ? 0 : 1;
  }
  plat::MSG msg;
  while (plat::getMessage(&msg, nullptr, 0, 0) > 0) {
    plat::translateMessage(&msg);
    plat::dispatchMessage(&msg);
  }
  return 0;
}
