// Wave-out on the null backend: queue order, done flags, reset, pause,
// volume, device lists, notices and the captured output.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "plat/mmtimer.h"
#include "plat/waveout.h"

namespace {

using namespace plat;

// The byte counts in this suite are worked from the default format, 22050 Hz with 2 bytes a
// sample, so 44100 bytes make one second.
WAVEFORMATEX mono16() { return WAVEFORMATEX{}; }

// A header together with the memory it points to. Moving a Buffer keeps the bytes where they are,
// so lpData stays right, but the header gets a new address. A Buffer must therefore stay in place
// from the moment it is prepared until it is done.
struct Buffer {
  std::vector<char> bytes;
  WAVEHDR header;
  Buffer(size_t size, char fill) : bytes(size, fill) {
    header.lpData = bytes.data();
    header.dwBufferLength = static_cast<DWORD>(size);
  }
};

class WaveOutTest : public ::testing::Test {
 protected:
  // Gives each test one default device, an empty capture and a clock that moves by
  // advanceNullAudio, so that the timing checks are exact to the millisecond.
  void SetUp() override {
    ASSERT_TRUE(nullAudioActive());
    stepNullAudioByHand();
    setNullAudioDevices({defaultNullAudioDevice()});
    clearNullAudioPlayed();
  }
  // The reset comes first because a close is refused while buffers are pending. A test that closes
  // the device itself must set device_ back to null, or it would be closed twice.
  void TearDown() override {
    if (device_ != nullptr) {
      (void)waveOutReset(device_);
      EXPECT_EQ(waveOutClose(device_), MMSYSERR_NOERROR);
    }
    // Undoes a device list that the test changed.
    setNullAudioDevices({defaultNullAudioDevice()});
  }
  void open(const WAVEFORMATEX& format = mono16(), uintptr_t callback = 0, uintptr_t instance = 0,
            DWORD flags = CALLBACK_NULL) {
    ASSERT_EQ(waveOutOpen(&device_, WAVE_MAPPER, format, callback, instance, flags), MMSYSERR_NOERROR);
  }
  HWAVEOUT device_ = nullptr;
};

TEST_F(WaveOutTest, BuffersBecomeDoneInOrderOnlyOncePlayed) {
  open();
  Buffer a(2048, 1), b(2048, 2);
  ASSERT_EQ(waveOutPrepareHeader(device_, &a.header), MMSYSERR_NOERROR);
  ASSERT_EQ(waveOutPrepareHeader(device_, &b.header), MMSYSERR_NOERROR);
  ASSERT_EQ(waveOutWrite(device_, &a.header), MMSYSERR_NOERROR);
  ASSERT_EQ(waveOutWrite(device_, &b.header), MMSYSERR_NOERROR);
  // 1024 samples take 46.4 ms at 22050 Hz: after 46 ms the first is not done.
  advanceNullAudio(46);
  EXPECT_FALSE(a.header.dwFlags & WHDR_DONE);
  // 47 ms in all, just past the 46.4 ms the first buffer lasts. The second has begun but must not
  // be marked yet.
  advanceNullAudio(1);
  EXPECT_TRUE(a.header.dwFlags & WHDR_DONE);
  EXPECT_FALSE(b.header.dwFlags & WHDR_DONE);
  // A header still in the queue cannot be unprepared, and the refusal leaves it playing.
  EXPECT_EQ(waveOutUnprepareHeader(device_, &b.header), WAVERR_STILLPLAYING);
  // 94 ms in all, past the 92.9 ms that both buffers last together.
  advanceNullAudio(47);
  EXPECT_TRUE(b.header.dwFlags & WHDR_DONE);
  EXPECT_EQ(waveOutUnprepareHeader(device_, &b.header), MMSYSERR_NOERROR);
  std::vector<uint8_t> played = nullAudioPlayed();
  ASSERT_EQ(played.size(), 4096u);
  // The fill values tell the buffers apart: the capture begins with the first one's 1 and ends
  // with the second one's 2.
  EXPECT_EQ(played[0], 1);
  EXPECT_EQ(played[4095], 2);
}

TEST_F(WaveOutTest, WriteNeedsAPreparedHeader) {
  open();
  Buffer a(64, 0);
  EXPECT_EQ(waveOutWrite(device_, &a.header), WAVERR_UNPREPARED);
  // The header is still unprepared here, so this also settles which error wins: the bad handle is
  // reported first.
  EXPECT_EQ(waveOutWrite(nullptr, &a.header), MMSYSERR_INVALHANDLE);
}

TEST_F(WaveOutTest, ResetMarksEveryPendingBufferDoneAtOnce) {
  open();
  std::vector<Buffer> buffers;
  // Fill the vector before anything is prepared: growing it moves the headers, and the device sets
  // the done flag in the header it was given.
  for (int i = 0; i < 3; ++i) buffers.emplace_back(2048, 0);
  for (Buffer& b : buffers) {
    ASSERT_EQ(waveOutPrepareHeader(device_, &b.header), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(device_, &b.header), MMSYSERR_NOERROR);
  }
  // The clock has not moved, so all three are pending. The refused close leaves the device open,
  // and the reset below still works on it.
  EXPECT_EQ(waveOutClose(device_), WAVERR_STILLPLAYING);
  ASSERT_EQ(waveOutReset(device_), MMSYSERR_NOERROR);
  for (Buffer& b : buffers) {
    EXPECT_TRUE(b.header.dwFlags & WHDR_DONE);
    EXPECT_EQ(waveOutUnprepareHeader(device_, &b.header), MMSYSERR_NOERROR);
  }
  // Reset drops what it marks done: none of it counts as played.
  EXPECT_TRUE(nullAudioPlayed().empty());
}

TEST_F(WaveOutTest, PauseHoldsTheQueueUntilRestart) {
  open();
  Buffer a(441 * 2, 5);  // 20 ms
  ASSERT_EQ(waveOutPrepareHeader(device_, &a.header), MMSYSERR_NOERROR);
  // Paused before the write, so that not even the start of the buffer plays.
  ASSERT_EQ(waveOutPause(device_), MMSYSERR_NOERROR);
  ASSERT_EQ(waveOutWrite(device_, &a.header), MMSYSERR_NOERROR);
  advanceNullAudio(100);
  EXPECT_FALSE(a.header.dwFlags & WHDR_DONE);
  ASSERT_EQ(waveOutRestart(device_), MMSYSERR_NOERROR);
  // Exactly the buffer's length, counted from the restart: the 100 ms spent paused neither count
  // towards it nor delay it.
  advanceNullAudio(20);
  EXPECT_TRUE(a.header.dwFlags & WHDR_DONE);
}

TEST_F(WaveOutTest, VolumeKeepsLeftInTheLowWord) {
  open();
  // The two halves differ, so swapped channels would show: 0xE000 is left and 0x2000 is right.
  ASSERT_EQ(waveOutSetVolume(device_, 0x2000E000), MMSYSERR_NOERROR);
  DWORD volume = 0;
  ASSERT_EQ(waveOutGetVolume(device_, &volume), MMSYSERR_NOERROR);
  EXPECT_EQ(volume & 0xFFFF, 0xE000u);
  EXPECT_EQ(volume >> 16, 0x2000u);
}

TEST_F(WaveOutTest, DeviceListAsTheTestDescribesIt) {
  NullAudioDevice syncOnly = defaultNullAudioDevice();
  syncOnly.caps.dwFormats = WAVE_FORMAT_2S08;
  syncOnly.caps.dwSupport |= WAVECAPS_SYNC;
  NullAudioDevice broken = defaultNullAudioDevice();
  broken.failOpen = true;
  broken.failVolume = true;
  setNullAudioDevices({syncOnly, broken});
  ASSERT_EQ(waveOutGetNumDevs(), 2u);
  WAVEOUTCAPS caps;
  ASSERT_EQ(waveOutGetDevCaps(0, caps), MMSYSERR_NOERROR);
  EXPECT_EQ(caps.dwFormats, WAVE_FORMAT_2S08);
  EXPECT_TRUE(caps.dwSupport & WAVECAPS_SYNC);
  // With two devices the valid ids are 0 and 1, so 2 is the first one past the end.
  EXPECT_EQ(waveOutGetDevCaps(2, caps), MMSYSERR_BADDEVICEID);
  HWAVEOUT out = nullptr;
  // Id 1 is the device set to fail its open. The handle must stay null after the failure.
  EXPECT_NE(waveOutOpen(&out, 1, mono16(), 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
  EXPECT_EQ(out, nullptr);
  setNullAudioDevices({});
  EXPECT_EQ(waveOutGetNumDevs(), 0u);
  // With no devices at all, even the mapper has nothing to choose from.
  EXPECT_EQ(waveOutOpen(&out, WAVE_MAPPER, mono16(), 0, 0, CALLBACK_NULL), MMSYSERR_NODRIVER);
}

TEST_F(WaveOutTest, RefusesFormatsThatAreNotPlainPcm) {
  WAVEFORMATEX bad = mono16();
  // One channel of 16 bits takes 2 bytes a frame, so 4 contradicts the other fields.
  bad.nBlockAlign = 4;
  HWAVEOUT out = nullptr;
  EXPECT_EQ(waveOutOpen(&out, WAVE_MAPPER, bad, 0, 0, CALLBACK_NULL), WAVERR_BADFORMAT);
  // Starts again from a good format, so that the block size from the first case cannot cause this
  // refusal.
  bad = mono16();
  bad.wBitsPerSample = 12;
  EXPECT_EQ(waveOutOpen(&out, WAVE_MAPPER, bad, 0, 0, CALLBACK_NULL), WAVERR_BADFORMAT);
}

// Message and header of each notice, in order of arrival. It is global because the callback is a
// plain function; the test that uses it clears it first.
std::vector<std::pair<UINT, uintptr_t>> gNotices;
void recordNotice(HWAVEOUT, UINT message, uintptr_t, uintptr_t header, uintptr_t) {
  gNotices.emplace_back(message, header);
}

TEST_F(WaveOutTest, CallbackHearsOpenDoneAndClose) {
  gNotices.clear();
  // The callback travels as an integer, and CALLBACK_FUNCTION says that it is a function's
  // address.
  open(mono16(), reinterpret_cast<uintptr_t>(&recordNotice), 7, CALLBACK_FUNCTION);
  Buffer a(200, 0);
  ASSERT_EQ(waveOutPrepareHeader(device_, &a.header), MMSYSERR_NOERROR);
  ASSERT_EQ(waveOutWrite(device_, &a.header), MMSYSERR_NOERROR);
  // 200 bytes are 100 samples, about 4.5 ms, so the buffer is done and the close below is not
  // refused.
  advanceNullAudio(10);
  ASSERT_EQ(waveOutClose(device_), MMSYSERR_NOERROR);
  // Already closed here, so TearDown must leave it alone.
  device_ = nullptr;
  ASSERT_EQ(gNotices.size(), 3u);
  EXPECT_EQ(gNotices[0].first, MM_WOM_OPEN);
  EXPECT_EQ(gNotices[1].first, MM_WOM_DONE);
  EXPECT_EQ(gNotices[1].second, reinterpret_cast<uintptr_t>(&a.header));
  EXPECT_EQ(gNotices[2].first, MM_WOM_CLOSE);
}

TEST_F(WaveOutTest, CaptureIsAWaveFileOfWhatWasPlayed) {
  WAVEFORMATEX stereo8 = mono16();
  // Two channels of 8 bits take 2 bytes a frame, the same as 16-bit mono, so the fields left at
  // their defaults still fit.
  stereo8.nChannels = 2;
  stereo8.wBitsPerSample = 8;
  open(stereo8);
  Buffer a(2048, 0x40);
  ASSERT_EQ(waveOutPrepareHeader(device_, &a.header), MMSYSERR_NOERROR);
  ASSERT_EQ(waveOutWrite(device_, &a.header), MMSYSERR_NOERROR);
  // Far longer than the 46.4 ms of sound. The size check below shows that the idle time after it
  // adds nothing to the capture.
  advanceNullAudio(1000);
  // The process id keeps test runs going on at the same time from sharing a file.
  std::string path = std::string(std::getenv("ZEV_BINARY_DIR")) + "/capture-" + std::to_string(getpid()) + ".wav";
  ASSERT_TRUE(saveNullAudioCapture(path));
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(path.c_str());
  // A 44-byte header, then the samples as written.
  ASSERT_EQ(file.size(), 44u + 2048u);
  EXPECT_EQ(std::memcmp(file.data(), "RIFF", 4), 0);
  EXPECT_EQ(file[22], 2);   // channels
  EXPECT_EQ(file[34], 8);   // bits
  // The data length is little-endian: 2048 is 0x0800, so byte 40 holds 0 and byte 41 holds 8.
  EXPECT_EQ(file[40] | (file[41] << 8), 2048);
  EXPECT_EQ(file[44], 0x40);
}

TEST_F(WaveOutTest, CaptureFileIsWrittenWhenTheDeviceCloses) {
  std::string path = std::string(std::getenv("ZEV_BINARY_DIR")) + "/close-capture-" + std::to_string(getpid()) + ".wav";
  // Stays set from before the open until after the close. Nothing here saves the capture by a
  // call; the close has to write the file.
  setenv("ZEV_AUDIO_CAPTURE", path.c_str(), 1);
  open();
  Buffer a(100, 9);
  ASSERT_EQ(waveOutPrepareHeader(device_, &a.header), MMSYSERR_NOERROR);
  ASSERT_EQ(waveOutWrite(device_, &a.header), MMSYSERR_NOERROR);
  // 100 bytes last about 2.3 ms, so everything has played before the close.
  advanceNullAudio(5);
  ASSERT_EQ(waveOutClose(device_), MMSYSERR_NOERROR);
  device_ = nullptr;
  unsetenv("ZEV_AUDIO_CAPTURE");
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(path.c_str());
  ASSERT_EQ(file.size(), 144u);
  // The last of 44 + 100 bytes is the last sample byte, which carries the fill value.
  EXPECT_EQ(file[143], 9);
}

TEST(MultimediaClock, FollowsTheNullClock) {
  stepNullAudioByHand();
  DWORD before = multimediaTime();
  EXPECT_EQ(before, nullAudioClock());
  advanceNullAudio(250);
  // The unsigned difference stays right even if the clock wraps in between.
  EXPECT_EQ(multimediaTime() - before, 250u);
}

// A program that never steps the clock by hand hears its sound in real time:
// a buffer is done once its length has passed, neither at once nor never.
// Its own process (a death test re-runs the program), so that no fixture's
// stepping by hand came first.
TEST(NullDeviceWallClock, ABufferIsDoneAfterItsLengthOfRealTime) {
  // The exit code names the failure: 2 the device did not open, 3 the buffer was not done within 5
  // s, 4 it was done too early. The buffer holds 5512 samples, just under 250 ms, so the 240 ms
  // limit leaves a small margin.
  EXPECT_EXIT(
      {
        HWAVEOUT device = nullptr;
        WAVEFORMATEX format;  // 22050 Hz, 16-bit mono
        if (waveOutOpen(&device, WAVE_MAPPER, format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) std::_Exit(2);
        Buffer quarterSecond(22050 / 4 * 2, 3);
        (void)waveOutPrepareHeader(device, &quarterSecond.header);
        const auto start = std::chrono::steady_clock::now();
        (void)waveOutWrite(device, &quarterSecond.header);
        const auto deadline = start + std::chrono::seconds(5);
        while ((__atomic_load_n(&quarterSecond.header.dwFlags, __ATOMIC_ACQUIRE) & WHDR_DONE) == 0) {
          // Ends the child with a code instead of letting it wait for ever.
          if (std::chrono::steady_clock::now() > deadline) std::_Exit(3);
          std::this_thread::yield();
        }
        const auto took = std::chrono::steady_clock::now() - start;
        if (took < std::chrono::milliseconds(240)) std::_Exit(4);
        (void)waveOutClose(device);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// Atomic because the callback may run on another thread than the test that reads it.
std::atomic<int> gTicks{0};
void killFromInside(UINT id, UINT, uintptr_t, uintptr_t, uintptr_t) {
  // The increment yields the new count, so just one call, the third, kills the timer.
  if (++gTicks == 3) {
    EXPECT_EQ(timeKillEvent(id), 0u);
  }
}

TEST(MultimediaTimer, CanBeKilledFromItsOwnCallback) {
  gTicks = 0;
  UINT id = timeSetEvent(5, 1, killFromInside, 0, TIME_PERIODIC);
  ASSERT_NE(id, 0u);
  // Waits at most 400 x 5 ms, 2 s, and stops as soon as the third tick is seen.
  for (int i = 0; i < 400 && gTicks < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Six more periods of 5 ms, long enough for a fourth tick to show if the kill had not worked.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(gTicks.load(), 3);
  // The id died in the callback, so a second kill is refused.
  EXPECT_EQ(timeKillEvent(id), MMSYSERR_INVALPARAM);
}

}  // namespace
