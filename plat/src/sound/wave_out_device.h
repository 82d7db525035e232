#pragma once
// One open wave-out device: its format, its queue of written headers and the
// notices owed to the caller. Shared between the caller's threads and the
// backend's playing thread; everything is under one lock, and notices are
// delivered after the lock is dropped.

#include <deque>
#include <mutex>
#include <vector>

#include "plat/waveout.h"

namespace plat::sound {

class WaveOutDevice {
 public:
  WaveOutDevice(UINT id, const WAVEFORMATEX& format, uintptr_t callback, uintptr_t instance, DWORD flags);

  UINT id() const { return id_; }
  const WAVEFORMATEX& format() const { return format_; }
  HWAVEOUT handle() const { return handle_; }
  void setHandle(HWAVEOUT handle) { handle_ = handle; }

  MMRESULT write(WAVEHDR* header);
  bool isQueued(const WAVEHDR* header);
  bool hasQueue();
  // Marks every queued buffer done at once and empties the queue; runs again.
  void reset();
  void setPaused(bool paused);
  bool paused();
  DWORD volume();
  void setVolume(DWORD volume);

  // Backend side: copies up to size bytes of the queue into out, marking
  // finished buffers done in order. Returns the bytes copied (0 while paused).
  size_t pull(uint8_t* out, size_t size);

  // Sends a notice (open, close) the way the caller asked for.
  void notify(UINT message, WAVEHDR* header);

 private:
  void deliver(const std::vector<WAVEHDR*>& done);

  UINT id_;
  WAVEFORMATEX format_;
  uintptr_t callback_;
  uintptr_t instance_;
  DWORD flags_;
  HWAVEOUT handle_ = nullptr;
  std::mutex lock_;
  std::deque<WAVEHDR*> queue_;
  size_t headOffset_ = 0;  // bytes of the head buffer already played
  bool paused_ = false;
  DWORD volume_ = 0xFFFFFFFF;
};

}  // namespace plat::sound
