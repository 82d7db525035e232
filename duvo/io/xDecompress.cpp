#include "duvo/io/xDecompress.h"

#include <zlib.h>

#include <cstring>
#include <vector>

#include "duvo/core/xAllocator.h"
#include "duvo/io/Adler32.h"
#include "duvo/io/xFile.h"

namespace {

enum class Mode { header, blocks, done, bad };

struct xDecompressStream {
  z_stream z{};
  uint32_t adler = kAdler32Start;
  uint8_t header[kDecompressHeaderSize] = {};
  uint32_t words[3] = {};
  int32_t headerCount = -1;  // -1: free
  Mode mode = Mode::header;
  xVector<uint8_t> held;  // input not yet consumed
  size_t heldStart = 0;
};

xDecompressStream streams[kDecompressStreams];

xDecompressStream* streamOf(int16_t number) {
  if (number < 1 || number > kDecompressStreams) return nullptr;
  xDecompressStream& s = streams[number - 1];
  return s.headerCount < 0 ? nullptr : &s;
}

uint32_t bigEndian(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// The room shortened to end on the last 32 KB boundary of the stream's
// output that it reaches, when it reaches one: a caller that writes each
// run's output to a file then writes whole pieces on the file's own
// boundaries, and what did not fit comes out of the next drain.
uint32_t roomToBoundary(const xDecompressStream& s, uint32_t room) {
  const uint64_t end = (uint64_t{s.z.total_out} + room) / kFileWritePiece * kFileWritePiece;
  return end > s.z.total_out ? static_cast<uint32_t>(end - s.z.total_out) : room;
}

// Consumes from [in, in + length) into out; returns the input bytes used and
// adds the bytes produced to *produced.
size_t expand(xDecompressStream& s, const uint8_t* in, size_t length, uint8_t* out, uint32_t room,
              uint32_t* produced) {
  size_t used = 0;
  while (used < length && s.mode == Mode::header) {
    s.header[s.headerCount++] = in[used++];
    if (s.headerCount == kDecompressHeaderSize) {
      for (int i = 0; i < 3; ++i) s.words[i] = bigEndian(s.header + 4 + 4 * i);
      s.mode = Mode::blocks;
    }
  }
  if (s.mode == Mode::blocks) room = *produced + roomToBoundary(s, room - *produced);
  while (s.mode == Mode::blocks && *produced < room) {
    s.z.next_in = const_cast<Bytef*>(in + used);
    s.z.avail_in = static_cast<uInt>(length - used);
    s.z.next_out = out + *produced;
    s.z.avail_out = room - *produced;
    int result = inflate(&s.z, Z_SYNC_FLUSH);
    size_t consumed = (length - used) - s.z.avail_in;
    uint32_t made = (room - *produced) - s.z.avail_out;
    // Raw inflate keeps no check value: it is computed over the output here.
    if (made) s.adler = Adler32Update(s.adler, out + *produced, made);
    used += consumed;
    *produced += made;
    if (result == Z_STREAM_END) {
      s.mode = Mode::done;
    } else if (result == Z_DATA_ERROR || result == Z_NEED_DICT || result == Z_MEM_ERROR || result == Z_STREAM_ERROR) {
      s.mode = Mode::bad;
    } else if (consumed == 0 && made == 0) {
      break;
    }
  }
  // Data after the end of the deflate stream, or after corrupt data, is dropped.
  if (s.mode == Mode::done || s.mode == Mode::bad) used = length;
  return used;
}

}  // namespace

void xDecompressStartup() {
  for (auto& s : streams) {
    if (s.headerCount >= 0) inflateEnd(&s.z);
    s.headerCount = -1;
    s.held.clear();
    s.heldStart = 0;
  }
}

void xDecompressCleanup() {}

int16_t xDecompressOpen() {
  for (int i = 0; i < kDecompressStreams; ++i) {
    xDecompressStream& s = streams[i];
    if (s.headerCount >= 0) continue;
    s.z = z_stream{};
    if (inflateInit2(&s.z, -MAX_WBITS) != Z_OK) return 0;
    s.headerCount = 0;
    s.adler = kAdler32Start;
    s.mode = Mode::header;
    s.held.clear();
    s.heldStart = 0;
    return static_cast<int16_t>(i + 1);
  }
  return 0;
}

uint32_t xDecompressDrain(int16_t stream, void* out, uint32_t* outLength) {
  xDecompressStream* s = streamOf(stream);
  uint32_t room = outLength ? *outLength : 0;
  uint32_t produced = 0;
  // The inflater may hold output of input it already took: run it even
  // when no input is kept.
  if (s && out && (s->heldStart < s->held.size() || s->mode == Mode::blocks)) {
    static const uint8_t none = 0;
    const uint8_t* kept = s->held.empty() ? &none : s->held.data() + s->heldStart;
    s->heldStart += expand(*s, kept, s->held.size() - s->heldStart, static_cast<uint8_t*>(out), room, &produced);
    if (s->heldStart >= s->held.size()) {
      s->held.clear();
      s->heldStart = 0;
    }
  }
  if (outLength) *outLength = produced;
  return produced;
}

uint32_t xDecompressRun(int16_t stream, void* out, uint32_t* outLength, const void* in, uint32_t inLength) {
  xDecompressStream* s = streamOf(stream);
  uint32_t room = outLength ? *outLength : 0;
  if (!s || !out) {
    if (outLength) *outLength = 0;
    return 0;
  }
  uint32_t produced = xDecompressDrain(stream, out, &room);
  uint32_t left = (outLength ? *outLength : 0) - produced;
  const auto* bytes = static_cast<const uint8_t*>(in);
  size_t used = 0;
  if (s->held.empty() && bytes && inLength) {
    uint32_t more = 0;
    used = expand(*s, bytes, inLength, static_cast<uint8_t*>(out) + produced, left, &more);
    produced += more;
  }
  // What could not be expanded now waits inside the stream for a drain.
  // (Copied as one block: the library's allocator makes insert copy byte by byte.)
  if (bytes && used < inLength) {
    const size_t keptBefore = s->held.size();
    s->held.resize(keptBefore + (inLength - used));
    std::memcpy(s->held.data() + keptBefore, bytes + used, inLength - used);
  }
  if (outLength) *outLength = produced;
  return produced;
}

uint32_t xDecompressPending(int16_t stream) {
  xDecompressStream* s = streamOf(stream);
  return s ? static_cast<uint32_t>(s->held.size() - s->heldStart) : 0;
}

int16_t xDecompressClose(int16_t stream, int16_t abort) {
  xDecompressStream* s = streamOf(stream);
  if (!s) return 0;
  inflateEnd(&s->z);
  bool good = s->mode == Mode::done && s->adler == s->words[2];
  s->headerCount = -1;
  s->held.clear();
  s->held.shrink_to_fit();
  s->heldStart = 0;
  return abort || good ? 1 : 0;
}
