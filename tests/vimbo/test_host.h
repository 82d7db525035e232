#pragma once
// A recording stand-in for the play window: a settable clock and client area,
// and a log of what the player asked of its host.

#include <string>
#include <vector>

#include "plat/trace.h"
#include "vimbo/core/player_host.h"

namespace vimbo::test {

class TestHost : public PlayerHost {
 public:
  TestHost() {
    previousSink_ = plat::setTraceSink([this](std::string_view line) { events.push_back("trace " + std::string(line)); });
  }
  ~TestHost() override { plat::setTraceSink(previousSink_); }

  bool StartFrameTimer(int intervalMs) override {
    events.push_back("timer start " + std::to_string(intervalMs));
    timerRunning = true;
    return timerWorks;
  }
  void StopFrameTimer() override {
    events.push_back("timer stop");
    timerRunning = false;
  }
  FixedRect ClientRect() override { return client; }
  void RedrawNow() override { ++redraws; }
  void InvalidateDirty() override { ++invalidations; }
  void HandleGetURL(const char* url, const char* target) override {
    events.push_back(std::string("geturl ") + url + " " + target);
  }
  void NotifyHost(int code) override {
    events.push_back("done " + std::to_string(code));
    doneCodes.push_back(code);
  }
  uint32_t PlayerClock() override { return now; }

  // Events since the last call, one per line; a run of equal events is one line with its count.
  std::string TakeEvents() {
    std::string out;
    for (size_t i = 0; i < events.size();) {
      size_t j = i;
      while (j < events.size() && events[j] == events[i]) ++j;
      out += events[i];
      if (j - i > 1) out += " (x" + std::to_string(j - i) + ")";
      out += "\n";
      i = j;
    }
    events.clear();
    return out;
  }

  uint32_t now = 1000;
  FixedRect client{0, 550, 0, 400};
  bool timerWorks = true;
  bool timerRunning = false;
  int redraws = 0;
  int invalidations = 0;
  std::vector<std::string> events;
  std::vector<int> doneCodes;

 private:
  plat::TraceSink previousSink_;
};

}  // namespace vimbo::test
