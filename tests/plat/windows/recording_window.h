#pragma once
// Test helper: windows whose procedure records every message it gets.

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "plat/queue.h"
#include "plat/window.h"

namespace test {

struct LoggedMessage {
  plat::HWND hwnd;
  plat::UINT message;
  plat::WPARAM wParam;
  plat::LPARAM lParam;
};

class MessageLog {
 public:
  static MessageLog& instance() {
    static MessageLog log;
    return log;
  }
  void add(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    std::lock_guard guard(lock_);
    entries_.push_back({hwnd, message, wParam, lParam});
  }
  void clear() {
    std::lock_guard guard(lock_);
    entries_.clear();
  }
  std::vector<LoggedMessage> all() {
    std::lock_guard guard(lock_);
    return entries_;
  }
  // The codes of the messages one window got, in order (only those in `interesting` when given).
  std::vector<plat::UINT> codes(plat::HWND hwnd, const std::vector<plat::UINT>& interesting = {}) {
    std::vector<plat::UINT> out;
    for (const auto& e : all())
      if (e.hwnd == hwnd && (interesting.empty() ||
                             std::find(interesting.begin(), interesting.end(), e.message) != interesting.end()))
        out.push_back(e.message);
    return out;
  }
  size_t count(plat::HWND hwnd, plat::UINT message) {
    size_t n = 0;
    for (const auto& e : all()) n += e.hwnd == hwnd && e.message == message;
    return n;
  }

 private:
  std::mutex lock_;
  std::vector<LoggedMessage> entries_;
};

inline plat::LRESULT recordingProc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
  MessageLog::instance().add(hwnd, message, wParam, lParam);
  return plat::defWindowProc(hwnd, message, wParam, lParam);
}

// Registers a class once per process (a second registration is expected to fail).
inline void ensureClass(const std::string& name, plat::WNDPROC proc = recordingProc, plat::UINT style = 0,
                        int extraBytes = 0) {
  plat::WindowClass wc;
  wc.className = name;
  wc.windowProc = proc;
  wc.style = style;
  wc.windowExtraBytes = extraBytes;
  plat::registerClass(wc);
}

inline plat::HWND makeTopLevel(const std::string& cls, int x = 0, int y = 0, int w = 100, int h = 80,
                               plat::DWORD style = plat::WS_VISIBLE) {
  return plat::createWindow(0, cls, "top", style, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
}

inline plat::HWND makeChild(const std::string& cls, plat::HWND parent, int x, int y, int w, int h, int id = 0) {
  return plat::createWindow(0, cls, "child", plat::WS_CHILD | plat::WS_VISIBLE, x, y, w, h, parent,
                            reinterpret_cast<plat::HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
}

// Dispatches everything queued now (not waiting); returns how many were
// dispatched. A wake an earlier test asked for after its last wait is taken
// too (a wait of no time), so the next wait waits.
inline int drainQueue() {
  int n = 0;
  plat::MSG msg;
  while (plat::peekMessage(&msg, nullptr, 0, 0, plat::PM_REMOVE)) {
    if (msg.message == plat::WM_QUIT) break;
    plat::translateMessage(&msg);
    plat::dispatchMessage(&msg);
    ++n;
  }
  (void)plat::waitForMessage(0);
  return n;
}

}  // namespace test
