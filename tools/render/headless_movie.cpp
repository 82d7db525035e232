/*
 * Plays a movie without a window and hands back its picture as pixels. The constructor joins host,
 * mixer, player and renderer; Start pushes the whole movie in and makes the frame buffer; Tick
 * then moves sound, clock and frames on by one frame delay. Tick draws nothing, so a render call
 * must come before the pixels are read. UseStandardPaletteScreen has to run before Start if the
 * frame buffer is to take its palette.
 */
#include "tools/render/headless_movie.h"

#include <algorithm>

#include "plat/display.h"
#include "plat/gdi.h"
#include "plat/waveout.h"
#include "vimbo/core/host_command.h"
#include "vimbo/core/tag_reader.h"
#include "vimbo/render/palette_cache.h"
#include "vimbo/render/pixel_format.h"
#include "vimbo/render/shared_palette.h"

namespace vimbo::tools {
namespace {

// Longest stretch played between two refills: a 25 ms delay goes as 10, 10 and 5.
constexpr int kRefillMs = 10;

// The frame size a header declares, in pixels (twips / 20), at least 1 x 1.
FixedRect MovieSize(const std::vector<uint8_t>& movie) {
  // The frame rectangle follows eight header bytes, so a shorter movie has none to read.
  if (movie.size() < 9) return {0, 1, 0, 1};
  TagReader r(movie.data(), 8, static_cast<int32_t>(movie.size()));
  FixedRect rect = r.ReadRect();
  // Widened before subtracting, so extreme corners cannot overflow 32 bits; 11000 twips give 550
  // pixels.
  int64_t w = (int64_t{rect.xmax} - rect.xmin) / 20, h = (int64_t{rect.ymax} - rect.ymin) / 20;
  auto clamp = [](int64_t v) { return static_cast<int32_t>(v < 1 ? 1 : v > 4096 ? 4096 : v); };
  return {0, clamp(w), 0, clamp(h)};
}

}  // namespace

void HeadlessHost::HandleGetURL(const char* url, const char* target) {
  if (player) ApplyHostCommand(*player, url, target);
}

HeadlessMovie::HeadlessMovie(const std::vector<uint8_t>& movie, int32_t width, int32_t height) : movie_(movie) {
  // Both sides must be positive; if either is not, both come from the movie.
  host_.client = width > 0 && height > 0 ? FixedRect{0, width, 0, height} : MovieSize(movie);
  // The movie's clock is Tick's: the null device plays only what Tick hands it.
  plat::stepNullAudioByHand();
  mixer_.Init();
  player_ = std::make_unique<SoundingPlayer>(&host_, &mixer_);
  host_.player = player_.get();
  renderer_ = std::make_unique<MovieRenderer>(*player_);
}

HeadlessMovie::~HeadlessMovie() {
  // The renderer was built on the player and the player on the mixer, so they go in reverse order.
  renderer_.reset();
  player_.reset();
  mixer_.Shutdown();
}

bool HeadlessMovie::Start(std::string& error) {
  mixer_.Lock();
  player_->PushData(movie_.data(), static_cast<int32_t>(movie_.size()));
  player_->DataComplete();
  // Unlocked before the checks below, so an early return does not leave the mixer locked.
  mixer_.Unlock();
  if (player_->streamError) {
    error = "the movie is refused (stream error " + std::to_string(player_->streamError) + ")";
    return false;
  }
  if (!renderer_->EnsureFrameBuffer(host_.client, false) || !renderer_->frameBuffer().HasBits()) {
    error = "no frame buffer can be made";
    return false;
  }
  return true;
}

void HeadlessMovie::Tick() {
  // A delay of zero or less counts as 1 ms, so the clock moves on every tick.
  const int delay = player_->frameDelay > 0 ? player_->frameDelay : 1;
  // Only an open device has anything to play (the mixer opens it with the
  // first sound and closes it after a quiet while).
  for (int played = 0; played < delay && mixer_.IsOpen(); played += kRefillMs) {
    plat::advanceNullAudio(static_cast<plat::DWORD>(std::min(kRefillMs, delay - played)));
    mixer_.Refill();
  }
  // Nobody listens: what the device played is not kept.
  plat::clearNullAudioPlayed();
  // The clock moves before the frame step, so PlayerClock already gives the new time during it.
  host_.now += static_cast<uint32_t>(delay);
  mixer_.Lock();
  player_->FrameTick(true);
  mixer_.Unlock();
}

void HeadlessMovie::Render() { renderer_->Render(); }

void HeadlessMovie::RenderAll() {
  player_->scene.MarkAllDirty();
  renderer_->Render();
}

std::vector<uint32_t> HeadlessMovie::Pixels() const { return FrameBufferPixels(renderer_->frameBuffer()); }

void UseStandardPaletteScreen() {
  plat::setVirtualDisplay(plat::DisplayMode{1024, 768, 8});
  plat::HPALETTE standard = MakeStandardPalette();
  plat::HDC screen = plat::getDC(nullptr);
  plat::HPALETTE old = plat::selectPalette(screen, standard, 0);
  plat::realizePalette(screen);
  // Puts the old palette back, since a palette still selected must not be deleted below.
  plat::selectPalette(screen, old, 0);
  plat::releaseDC(nullptr, screen);
  plat::deleteObject(static_cast<plat::HGDIOBJ>(standard));
  ResetPalettes();
}

std::vector<uint32_t> FrameBufferPixels(const FrameBuffer& frame) {
  // Zero-filled, so a buffer without bits comes back black.
  std::vector<uint32_t> out(static_cast<size_t>(frame.width) * frame.height);
  PixelTarget t = frame.Target();
  if (!t.bits) return out;
  for (int32_t y = 0; y < t.height; ++y) {
    const uint8_t* row = t.Row(y);
    uint32_t* dst = out.data() + static_cast<size_t>(y) * t.width;
    for (int32_t x = 0; x < t.width; ++x) {
      uint32_t v = 0;
      switch (t.format) {
        case kFormat32:
          v = reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
          break;
        case kFormat24:
          v = uint32_t{row[3 * x + 2]} << 16 | uint32_t{row[3 * x + 1]} << 8 | row[3 * x];
          break;
        case kFormat565: {
          uint32_t p = reinterpret_cast<const uint16_t*>(row)[x];
          v = Expand5(p >> 11) << 16 | Expand6((p >> 5) & 63) << 8 | Expand5(p & 31);
          break;
        }
        case kFormat555: {
          uint32_t p = reinterpret_cast<const uint16_t*>(row)[x];
          v = Expand5((p >> 10) & 31) << 16 | Expand5((p >> 5) & 31) << 8 | Expand5(p & 31);
          break;
        }
        case kFormat8Bit:
        case kFormat4Bit:
        case kFormat2Bit:
        case kFormat1Bit: {
          // Indices packed from the most significant bit, named in the palette.
          int bits = BitsPerPixel(t.format);
          // With 4 bits, x = 3 and no offset, bit is 12: byte 1, shift 0, the low half of that
          // byte.
          int64_t bit = (int64_t{x} + t.xOffset) * bits;
          uint32_t index = (row[bit >> 3] >> (8 - bits - (bit & 7))) & ((1u << bits) - 1);
          // Without a palette, or with an index past its end, the pixel stays black.
          if (t.palette && index < static_cast<uint32_t>(t.palette->count)) v = t.palette->colors[index] & 0xFFFFFF;
          break;
        }
        default:
          break;
      }
      dst[x] = v;
    }
  }
  return out;
}

}  // namespace vimbo::tools
