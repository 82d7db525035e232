/*
 * Inflates a zlib stream piece by piece: Begin points zlib at the input span, and each Read goes
 * on where the last one stopped. The input is not copied, so its bytes must stay in place until
 * the last Read. A stream end or an error sticks, and later reads return 0 until Begin is called
 * again.
 */
#include "vimbo/render/zlib_stream.h"

#include <zlib.h>

#include <algorithm>

#include "vimbo/core/player_memory.h"

namespace vimbo {
namespace {

voidpf Allocate(voidpf, uInt items, uInt size) { return PlayerAlloc(static_cast<size_t>(items) * size); }
void Release(voidpf, voidpf block) { PlayerFree(block); }

}  // namespace

struct ZlibStream::State {
  z_stream z{};
};

ZlibStream::ZlibStream() : state_(std::make_unique<State>()) {}

ZlibStream::~ZlibStream() {
  if (started_) inflateEnd(&state_->z);
}

bool ZlibStream::Begin(MovieSpan input) {
  // The earlier inflate state has to be freed first, because zeroing the z_stream drops the only
  // pointer to it.
  if (started_) inflateEnd(&state_->z);
  state_->z = z_stream{};
  state_->z.zalloc = Allocate;
  state_->z.zfree = Release;
  state_->z.next_in = const_cast<Bytef*>(input.data);
  state_->z.avail_in = input.data ? static_cast<uInt>(std::max(0, input.length)) : 0;
  started_ = inflateInit(&state_->z) == Z_OK;
  ended_ = failed_ = false;
  return started_;
}

int32_t ZlibStream::Read(void* out, int32_t count) {
  if (!started_ || ended_ || failed_ || count <= 0) return 0;
  z_stream& z = state_->z;
  z.next_out = static_cast<Bytef*>(out);
  z.avail_out = static_cast<uInt>(count);
  while (z.avail_out > 0) {
    int result = inflate(&z, Z_NO_FLUSH);
    if (result == Z_STREAM_END) {
      ended_ = true;
      break;
    }
    if (result != Z_OK) {
      // Z_BUF_ERROR here means the input ran out: the data end early.
      failed_ = true;
      break;
    }
  }
  return count - static_cast<int32_t>(z.avail_out);
}

}  // namespace vimbo
