// Wave-out on the SDL2 backend, through SDL's dummy driver: the backend's
// own thread plays a lead written at once and marks it done in order.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "plat/waveout.h"

namespace {

using namespace plat;

// Before any wave-out call: this program exercises the real backend.
const bool gEnvironment = [] {
  setenv("ZEV_AUDIO", "sdl", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  return true;
}();

TEST(SdlWaveOut, PlaysALongLeadInOrder) {
  ASSERT_TRUE(gEnvironment);
  ASSERT_FALSE(nullAudioActive());
  if (waveOutGetNumDevs() == 0) GTEST_SKIP() << "SDL audio could not start";
  HWAVEOUT device = nullptr;
  ASSERT_EQ(waveOutOpen(&device, WAVE_MAPPER, WAVEFORMATEX{}, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
  constexpr int kCount = 8;  // about 0.37 s written at once
  std::vector<std::vector<char>> data(kCount, std::vector<char>(2048, 0));
  std::vector<WAVEHDR> headers(kCount);
  for (int i = 0; i < kCount; ++i) {
    headers[i].lpData = data[i].data();
    headers[i].dwBufferLength = 2048;
    ASSERT_EQ(waveOutPrepareHeader(device, &headers[i]), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(device, &headers[i]), MMSYSERR_NOERROR);
  }
  // Done flags only ever form a prefix of the queue.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!(headers[kCount - 1].dwFlags & WHDR_DONE) && std::chrono::steady_clock::now() < deadline) {
    bool seenPending = false;
    for (const WAVEHDR& h : headers) {
      bool done = h.dwFlags & WHDR_DONE;
      EXPECT_FALSE(done && seenPending);
      seenPending = seenPending || !done;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(headers[kCount - 1].dwFlags & WHDR_DONE);
  ASSERT_EQ(waveOutReset(device), MMSYSERR_NOERROR);
  for (WAVEHDR& h : headers) EXPECT_EQ(waveOutUnprepareHeader(device, &h), MMSYSERR_NOERROR);
  EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
}

}  // namespace
