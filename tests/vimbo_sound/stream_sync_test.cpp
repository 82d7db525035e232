// A streaming movie in a play window whose frames follow the samples the
// device has played: frame N is shown within one frame of sample
// N x samples-per-frame, also while the device starves (nothing refilled,
// nothing played) and after it recovers.
#include <gtest/gtest.h>

#include <cstdlib>

#include "mixer_fixture.h"
#include "plat/display.h"
#include "plat/queue.h"
#include "plat/window.h"
#include "sound_fixtures.h"
#include "vimbo/host/player_window.h"

namespace vimbo::test {
namespace {

constexpr int kSamplesPerFrame = 2205;  // 22050 Hz at 10 frames a second
constexpr int kPrefillFrames = 4 * 1024;

plat::LRESULT PlainProc(plat::HWND h, plat::UINT m, plat::WPARAM w, plat::LPARAM l) {
  return plat::defWindowProc(h, m, w, l);
}

class StreamSync : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::stepNullAudioByHand();
    plat::WindowClass wc;
    wc.className = "StreamSyncWindow";
    wc.windowProc = PlainProc;
    plat::registerClass(wc);
    window_ = plat::createWindow(0, "StreamSyncWindow", "", plat::WS_VISIBLE, 0, 0, 220, 160, nullptr, nullptr,
                                 nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    PlayerWindow::Destroy(player_);
    plat::destroyWindow(window_);
  }
  void Start(const Bytes& movie) {
    player_ = PlayerWindow::Create(&f_.mixer);
    player_->Attach(window_);
    f_.mixer.Lock();
    player_->PushData(movie.data(), static_cast<int32_t>(movie.size()));
    player_->DataComplete();
    f_.mixer.Unlock();
  }
  // One 10 ms step: the device plays, the mixer refills (unless starving),
  // the frame timer ticks.
  void Step(bool refill) {
    plat::advanceNullAudio(10);
    if (refill) f_.mixer.Refill();
    plat::sendMessage(window_, plat::WM_TIMER, 1, 0);
  }
  // Stream samples the device has played: the start sample plus what came
  // after the silent prefill.
  int64_t PlayedStreamSamples(int64_t startSample) {
    int64_t frames = static_cast<int64_t>(plat::nullAudioPlayed().size() / 4) - kPrefillFrames;
    return startSample + std::max<int64_t>(frames, 0);
  }

  MixerFixture f_;
  plat::HWND window_ = nullptr;
  PlayerWindow* player_ = nullptr;
};

TEST_F(StreamSync, FramesFollowThePlayedSamplesAlsoWhenTheDeviceStarves) {
  std::vector<Bytes> blocks;
  for (int i = 0; i < 60; ++i) {
    Bytes block(kSamplesPerFrame * 2);
    for (size_t s = 0; s < block.size(); s += 2) block[s + 1] = static_cast<uint8_t>(i);
    blocks.push_back(block);
  }
  Start(StreamingMovie(0x3A, kSamplesPerFrame, blocks, 10 << 8));
  ASSERT_TRUE(player_->timerRunning);
  // The stream starts at the first block dispatched by a frame tick.
  int64_t startSample = -1;
  int worst = 0;
  for (int step = 0; step < 400; ++step) {
    const bool starving = step >= 150 && step < 250;
    Step(!starving);
    if (!player_->streamChannel) continue;
    if (startSample < 0) startSample = player_->streamChannel->played;
    const int64_t played = PlayedStreamSamples(startSample);
    const int shouldShow = static_cast<int>(played / kSamplesPerFrame);
    worst = std::max(worst, std::abs(player_->frame - shouldShow));
    ASSERT_LE(std::abs(player_->frame - shouldShow), 1) << "step " << step << " frame " << player_->frame;
    if (step == 160) {
      // Starving: nothing plays, so the frames hold.
      const int held = player_->frame;
      for (int i = 0; i < 50; ++i) Step(false);
      step += 50;
      EXPECT_LE(player_->frame - held, 1);
    }
  }
  EXPECT_GE(startSample, 0);
  EXPECT_GT(player_->frame, 25);
}

TEST_F(StreamSync, AStreamHeadWithoutSamplesPerBlockRunsOnTheClockAlone) {
  std::vector<Bytes> blocks(20, Bytes(400, 0));
  Start(StreamingMovie(0x3A, 0, blocks, 10 << 8));
  for (int step = 0; step < 120; ++step) Step(true);
  EXPECT_EQ(player_->streamChannel, nullptr);
  EXPECT_GE(player_->frame, 10);
}

// The end of a streaming movie: its frames follow the sound it has had
// played, which begins only after the mixer's first silent buffers, so the
// whole movie, its last frame and its end included, runs that much behind
// the frame clock; but the last frame is shown for one frame's sound, like
// every other, and the done notice comes with the step past it.
TEST_F(StreamSync, AStreamingMovieEndsOneFrameAfterItsLastFrame) {
  constexpr int kFrames = 6, kStepsPerFrame = 10;  // 10 ms steps at 10 frames a second
  std::vector<Bytes> blocks(kFrames, Bytes(kSamplesPerFrame * 2, 0));
  Start(StreamingMovie(0x3A, kSamplesPerFrame, blocks, 10 << 8));
  static std::vector<int> codes;
  codes.clear();
  player_->SetDoneHandler([](int code) { codes.push_back(code); });
  int lastShown = -1, doneAt = -1;
  for (int step = 0; step < 40 * kStepsPerFrame && doneAt < 0; ++step) {
    Step(true);
    if (!codes.empty()) doneAt = step;
    if (player_->frame == kFrames - 1 && lastShown < 0) lastShown = step;
  }
  ASSERT_GE(lastShown, 0);
  ASSERT_GE(doneAt, 0);
  EXPECT_EQ(codes, std::vector<int>{1});
  EXPECT_NEAR(doneAt - lastShown, kStepsPerFrame, 1) << "last frame at step " << lastShown << ", done at " << doneAt;
}

}  // namespace
}  // namespace vimbo::test
