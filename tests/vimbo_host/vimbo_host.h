#pragma once
// A small host of the movie player, as the shell is one: it binds the five
// calls (from Vimbo.so through the module loader, or from the library linked
// in), gives the play a parent window, records the done notices and pumps
// messages while a movie plays, advancing the null audio clock (which is also
// the player's frame clock) as time goes by.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "plat/module.h"
#include "plat/queue.h"
#include "plat/waveout.h"
#include "plat/window.h"
#include "tools/swf/swf_description.h"

namespace vimbo::test {

using DoneCallback = void (*)(int);

struct VimboApi {
  int (*startup)() = nullptr;
  void (*shutdown)() = nullptr;
  int (*beginPlay)(void*, int, plat::HWND, plat::RECT*, int, DoneCallback) = nullptr;
  void (*endPlay)() = nullptr;
  int (*isPlaying)() = nullptr;

  bool Bound() const { return startup && shutdown && beginPlay && endPlay && isPlaying; }
};

// Binds the calls of a loaded module by their decorated names.
VimboApi BindModule(plat::HMODULE module);

// The done notices a play's callback has received, in order.
std::vector<int>& DoneCodes();
void RecordDone(int code);
// A callback that ends the play from inside the notice, as the shell's does.
void EndPlayOnDone(int code);
void SetEndPlay(void (*endPlay)());

// A top-level window to play in.
class ParentWindow {
 public:
  ParentWindow(int width = 320, int height = 240);
  ~ParentWindow();
  plat::HWND hwnd() const { return hwnd_; }

 private:
  plat::HWND hwnd_ = nullptr;
};

// Pumps messages until `done` or `timeoutMs` of real time; each pass
// advances the null audio clock by `clockStepMs`.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs, int clockStepMs = 10);

inline std::vector<uint8_t> Movie(const std::string& description) {
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(swf::ParseMovieDescription(description, bytes, error)) << error;
  return bytes;
}

}  // namespace vimbo::test
