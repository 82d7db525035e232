/*
 * Queues the caller's wave headers and feeds their bytes to the playing thread. Callers add
 * headers with write, and the backend drains them with pull; queue, head offset, pause and volume
 * share one lock. Both pull and reset mark headers done under that lock, collect them, and send
 * the notices through deliver and notify once it is dropped, so that a callback may write the next
 * buffer without deadlock. The handle must be set before the first notice, which carries it.
 */
#include "sound/wave_out_device.h"

#include <algorithm>
#include <cstring>

#include "plat/queue.h"
#include "plat/trace.h"

namespace plat::sound {

WaveOutDevice::WaveOutDevice(UINT id, const WAVEFORMATEX& format, uintptr_t callback, uintptr_t instance, DWORD flags)
    : id_(id), format_(format), callback_(callback), instance_(instance), flags_(flags) {}

MMRESULT WaveOutDevice::write(WAVEHDR* header) {
  std::lock_guard<std::mutex> guard(lock_);
  if (!(header->dwFlags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
  if (header->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
  header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
  // The pointer is queued, not a copy of the samples: header and buffer must stay alive until
  // marked done.
  queue_.push_back(header);
  return MMSYSERR_NOERROR;
}

bool WaveOutDevice::isQueued(const WAVEHDR* header) {
  std::lock_guard<std::mutex> guard(lock_);
  return std::find(queue_.begin(), queue_.end(), header) != queue_.end();
}

bool WaveOutDevice::hasQueue() {
  std::lock_guard<std::mutex> guard(lock_);
  return !queue_.empty();
}

void WaveOutDevice::reset() {
  std::vector<WAVEHDR*> done;
  {
    std::lock_guard<std::mutex> guard(lock_);
    for (WAVEHDR* header : queue_) {
      // The release store pairs with an owner that polls the flags without the lock, as in pull.
      __atomic_store_n(&header->dwFlags, (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE, __ATOMIC_RELEASE);
      done.push_back(header);
    }
    queue_.clear();
    headOffset_ = 0;
    paused_ = false;
  }
  deliver(done);
}

void WaveOutDevice::setPaused(bool paused) {
  std::lock_guard<std::mutex> guard(lock_);
  paused_ = paused;
}

bool WaveOutDevice::paused() {
  std::lock_guard<std::mutex> guard(lock_);
  return paused_;
}

DWORD WaveOutDevice::volume() {
  std::lock_guard<std::mutex> guard(lock_);
  return volume_;
}

void WaveOutDevice::setVolume(DWORD volume) {
  std::lock_guard<std::mutex> guard(lock_);
  volume_ = volume;
}

// One call may span buffers: with 100 and 50 bytes queued and size 120, it copies 100, finishes
// the first, then copies 20 and leaves headOffset_ at 20.
size_t WaveOutDevice::pull(uint8_t* out, size_t size) {
  std::vector<WAVEHDR*> done;
  size_t copied = 0;
  {
    std::lock_guard<std::mutex> guard(lock_);
    while (!paused_ && copied < size && !queue_.empty()) {
      WAVEHDR* head = queue_.front();
      // The min keeps the unsigned subtraction from wrapping if the length shrank during play. A
      // zero-length buffer gives 0 here and is finished below at once, so it cannot stall the
      // loop.
      size_t left = head->dwBufferLength - std::min<size_t>(headOffset_, head->dwBufferLength);
      size_t take = std::min(left, size - copied);
      if (take > 0) std::memcpy(out + copied, head->lpData + headOffset_, take);
      copied += take;
      headOffset_ += take;
      if (headOffset_ >= head->dwBufferLength) {
        // The owner polls the flags from its own thread without a lock.
        __atomic_store_n(&head->dwFlags, (head->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE, __ATOMIC_RELEASE);
        queue_.pop_front();
        headOffset_ = 0;
        done.push_back(head);
      }
    }
  }
  deliver(done);
  return copied;
}

void WaveOutDevice::notify(UINT message, WAVEHDR* header) {
  // These bits of the open flags select how notices are sent; a kind other than function or window
  // sends none.
  DWORD kind = flags_ & 0x70000;
  if (kind == CALLBACK_FUNCTION && callback_ != 0) {
    reinterpret_cast<WaveOutCallback>(callback_)(handle_, message, instance_, reinterpret_cast<uintptr_t>(header), 0);
  } else if (kind == CALLBACK_WINDOW && callback_ != 0) {
    if (!postMessage(reinterpret_cast<HWND>(callback_), message, reinterpret_cast<WPARAM>(handle_),
                     reinterpret_cast<LPARAM>(header)))
      debugTracef("plat: wave-out notice %u lost (window gone or queue full)", message);
  }
}

void WaveOutDevice::deliver(const std::vector<WAVEHDR*>& done) {
  for (WAVEHDR* header : done) notify(MM_WOM_DONE, header);
}

}  // namespace plat::sound
