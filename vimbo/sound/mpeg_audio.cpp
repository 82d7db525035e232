/*
 * Turns fed MPEG audio into 16-bit PCM with a fixed channel count through a libmpg123 handle.
 * Create makes and opens the handle; the caller then alternates Decode and Feed, adding bytes when
 * Decode reports NeedMore. After EndOfInput the same condition is reported as End, until Reset
 * clears the flag and reopens the feed.
 */
#include "vimbo/sound/mpeg_audio.h"

#include <mpg123.h>

#include <mutex>
#include <new>

#include "vimbo/core/player_memory.h"

namespace vimbo {

MpegAudio* MpegAudio::Create(int channels) {
  static std::once_flag initialised;
  static bool usable = false;
  std::call_once(initialised, [] { usable = mpg123_init() == MPG123_OK; });
  if (!usable) return nullptr;
  int error = 0;
  mpg123_handle* handle = mpg123_new(nullptr, &error);
  if (!handle) return nullptr;
  void* memory = PlayerAlloc(sizeof(MpegAudio));
  if (!memory) {
    mpg123_delete(handle);
    return nullptr;
  }
  MpegAudio* decoder = new (memory) MpegAudio(handle, channels == 2 ? 2 : 1);
  // The object owns the handle from its construction on, so Destroy cleans up both here, while the
  // failed allocation above had to delete the handle itself.
  if (!decoder->Open()) {
    Destroy(decoder);
    return nullptr;
  }
  return decoder;
}

void MpegAudio::Destroy(MpegAudio* decoder) { PlayerDelete(decoder); }

MpegAudio::~MpegAudio() {
  if (handle_) mpg123_delete(handle_);
}

bool MpegAudio::Open() {
  mpg123_param(handle_, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
  // Stream blocks hold whole frames: each decodes as soon as it is fed,
  // without waiting for the next block's header to confirm it.
  mpg123_param(handle_, MPG123_ADD_FLAGS,
               MPG123_QUIET | MPG123_NO_READAHEAD | (channels_ == 2 ? MPG123_FORCE_STEREO : MPG123_FORCE_MONO), 0);
  // All output formats are cleared and only 16-bit ones with the chosen layout are allowed again,
  // at each rate the library lists. Frame size thus stays fixed while the sample rate may follow
  // the stream.
  if (mpg123_format_none(handle_) != MPG123_OK) return false;
  const long* rates = nullptr;
  size_t count = 0;
  mpg123_rates(&rates, &count);
  const int layout = channels_ == 2 ? MPG123_STEREO : MPG123_MONO;
  for (size_t i = 0; i < count; ++i) mpg123_format(handle_, rates[i], layout, MPG123_ENC_SIGNED_16);
  return mpg123_open_feed(handle_) == MPG123_OK;
}

void MpegAudio::Reset() {
  endOfInput_ = false;
  mpg123_open_feed(handle_);
}

MpegStatus MpegAudio::Decode(uint8_t* out, size_t size, size_t* produced) {
  *produced = 0;
  for (;;) {
    size_t done = 0;
    int result = mpg123_read(handle_, out, size, &done);
    *produced = done;
    switch (result) {
      case MPG123_OK:
        return MpegStatus::Output;
      case MPG123_NEW_FORMAT:
        // The first frame's format: information only; read on unless it
        // already brought samples.
        if (done > 0) return MpegStatus::Output;
        continue;
      case MPG123_NEED_MORE:
        // Samples can come together with the request for more input. They are handed out first,
        // and a later call reports NeedMore or End.
        if (done > 0) return MpegStatus::Output;
        return endOfInput_ ? MpegStatus::End : MpegStatus::NeedMore;
      case MPG123_DONE:
        return done > 0 ? MpegStatus::Output : MpegStatus::End;
      default: {
        int code = mpg123_errcode(handle_);
        if (code == MPG123_OUT_OF_SYNC || code == MPG123_RESYNC_FAIL) return MpegStatus::SyncLost;
        return MpegStatus::Error;
      }
    }
  }
}

int MpegAudio::Feed(const uint8_t* bytes, int count) {
  if (count <= 0) return 0;
  // Feeding is all or nothing: the result is the full count or 0, so a caller can advance its
  // input position by it.
  return mpg123_feed(handle_, bytes, static_cast<size_t>(count)) == MPG123_OK ? count : 0;
}

}  // namespace vimbo
