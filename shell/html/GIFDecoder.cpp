/*
 * Decodes a GIF held in memory and hands each frame to a callback as a full picture with a
 * transparency mask, scaled to the output size. The record loop gathers the graphic control
 * values, reads the next image's color indices, and has the Compositor draw them over what earlier
 * frames left. Composing, the callback and disposal have to run in that order for each frame.
 * Damaged data or a reached limit ends the loop, and the frames already delivered still count as
 * success.
 */
#include "html/GIFDecoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "html/ImageLimits.h"

namespace html {
namespace {

// The position never passes size, so the subtraction in ReadFromMemory cannot wrap.
struct MemoryReader {
  const uint8_t* data;
  size_t size;
  size_t position;
};

int ReadFromMemory(GifFileType* gif, GifByteType* into, int count) {
  auto* reader = static_cast<MemoryReader*>(gif->UserData);
  // Near the end fewer bytes than asked are returned, which giflib takes as a failed read.
  size_t n = std::min(static_cast<size_t>(std::max(count, 0)), reader->size - reader->position);
  std::memcpy(into, reader->data + reader->position, n);
  reader->position += n;
  return static_cast<int>(n);
}

// The graphic control values for the next image. The defaults apply to an image without such an
// extension; -1 matches no color index.
struct Control {
  bool present = false;
  int disposal = 0;
  int delay = 0;
  int transparentIndex = -1;
};

// Holds two layers: picture_ is what earlier frames left behind, image_ is the frame being shown.
// In both masks 1 marks a pixel nothing has drawn yet and 0 a drawn one. The screen size must not
// be zero, as Compose divides by it.
class Compositor {
 public:
  Compositor(int width, int height, int screenWidth, int screenHeight)
      : width_(width), height_(height), screenWidth_(screenWidth), screenHeight_(screenHeight),
        picture_(width, height, 0), pictureMask_(static_cast<size_t>(width) * height, 1), image_(width, height) {}

  // Builds the frame's image and mask from the frame's indices.
  void Compose(const std::vector<uint8_t>& indices, const GifImageDesc& desc, const ColorMapObject* colors,
               const Control& control) {
    image_.pixels = picture_.pixels;
    mask_ = pictureMask_;
    uint32_t palette[256];
    // Indices past the end of the color map turn black, so every byte value has a palette entry.
    for (int i = 0; i < 256; ++i) {
      palette[i] = 0;
      if (colors && i < colors->ColorCount) {
        const GifColorType& c = colors->Colors[i];
        palette[i] = (uint32_t{c.Red} << 16) | (uint32_t{c.Green} << 8) | c.Blue;
      }
    }
    // Scales the frame's place from screen to output: Left 10 on a screen 100 wide lands at 20
    // when the output is 200 wide.
    const int64_t left = int64_t{width_} * desc.Left / screenWidth_;
    const int64_t top = int64_t{height_} * desc.Top / screenHeight_;
    const int64_t w = int64_t{width_} * desc.Width / screenWidth_;
    const int64_t h = int64_t{height_} * desc.Height / screenHeight_;
    const int x0 = static_cast<int>(std::clamp<int64_t>(left, 0, width_));
    const int x1 = static_cast<int>(std::clamp<int64_t>(left + w, 0, width_));
    const int y0 = static_cast<int>(std::clamp<int64_t>(top, 0, height_));
    const int y1 = static_cast<int>(std::clamp<int64_t>(top + h, 0, height_));
    columns_.resize(static_cast<size_t>(std::max(x1 - x0, 0)));
    // Nearest source column for each output column: 10 source columns over 20 output ones give 0,
    // 0, 1, 1 and so on. A frame scaled down to w = 0 has x0 == x1, so the division by w is not
    // reached.
    for (int x = x0; x < x1; ++x) columns_[x - x0] = static_cast<int>((x - left) * desc.Width / w);
    for (int y = y0; y < y1; ++y) {
      const uint8_t* row = indices.data() + static_cast<size_t>((y - top) * desc.Height / h) * desc.Width;
      uint32_t* out = image_.pixels.data() + static_cast<size_t>(y) * width_;
      uint8_t* outMask = mask_.data() + static_cast<size_t>(y) * width_;
      for (int x = x0; x < x1; ++x) {
        int index = row[columns_[x - x0]];
        if (index == control.transparentIndex) continue;  // what was there shows through
        out[x] = palette[index];
        outMask[x] = 0;
      }
    }
    // True while at least one pixel of the whole output, not just of this frame, is still undrawn.
    transparent_ = std::find(mask_.begin(), mask_.end(), 1) != mask_.end();
  }

  // After the frame was shown: disposal 0 or 1 keeps it.
  void Dispose(int disposal) {
    // Swapping avoids a copy, as Compose overwrites image_ anyway. Afterwards Image() holds the
    // older picture, so this must wait until the callback is done. Other disposal values leave
    // picture_ alone, and the next frame is drawn over what stood before this one.
    if (disposal == 0 || disposal == 1) {
      std::swap(picture_.pixels, image_.pixels);
      std::swap(pictureMask_, mask_);
    }
  }

  const Picture& Image() const { return image_; }
  const std::vector<uint8_t>& Mask() const { return mask_; }
  bool Transparent() const { return transparent_; }

 private:
  int width_, height_, screenWidth_, screenHeight_;
  Picture picture_;                   // starts black
  std::vector<uint8_t> pictureMask_;  // starts all transparent
  Picture image_;
  std::vector<uint8_t> mask_;
  std::vector<int> columns_;
  bool transparent_ = false;
};

// Rows of an interlaced frame come in four passes.
std::vector<int> RowOrder(int height, bool interlaced) {
  std::vector<int> order;
  order.reserve(static_cast<size_t>(height));
  if (!interlaced) {
    for (int y = 0; y < height; ++y) order.push_back(y);
    return order;
  }
  // Ten rows arrive as 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
  static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = kStart[pass]; y < height; y += kStep[pass]) order.push_back(y);
  return order;
}

}  // namespace

// A width or height of 0 or less selects the file's own screen size for both. The chosen size is
// written once the first frame's sizes are accepted, which can happen even when that frame then
// fails and the result is false.
bool DecodeGIF(const uint8_t* data, size_t size, int width, int height, int* chosenWidth, int* chosenHeight,
               const std::function<bool(const GIFFrame&)>& frame) {
  if (!data || size == 0) return false;
  MemoryReader reader{data, size, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&reader, ReadFromMemory, &error);
  if (!gif) return false;
  // Closes the decoder on every way out, the early returns included.
  struct Closer {
    GifFileType* gif;
    ~Closer() {
      int e = 0;
      DGifCloseFile(gif, &e);
    }
  } closer{gif};

  int screenWidth = gif->SWidth, screenHeight = gif->SHeight;
  std::unique_ptr<Compositor> compositor;
  Control control;
  std::vector<uint8_t> indices;
  int frames = 0;
  uint64_t pixelsUsed = 0;
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) break;
    if (type == TERMINATE_RECORD_TYPE) break;
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* extension = nullptr;
      if (DGifGetExtension(gif, &code, &extension) == GIF_ERROR) break;
      if (code == GRAPHICS_EXT_FUNC_CODE && extension && extension[0] >= 4) {
        control.present = true;
        // The first byte of the block is its length, the second packs the flags: 0x09 gives
        // disposal 2 and, from bit 0, a transparent index. The delay is stored low byte first.
        control.disposal = (extension[1] >> 2) & 7;
        control.delay = extension[2] | (extension[3] << 8);
        control.transparentIndex = (extension[1] & 1) ? extension[4] : -1;
      }
      bool broken = false;
      // The remaining sub-blocks must be read through, or the next record would be looked for in
      // the middle of this extension.
      while (extension) {
        if (DGifGetExtensionNext(gif, &extension) == GIF_ERROR) {
          broken = true;
          break;
        }
      }
      if (broken) break;
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif) == GIF_ERROR) break;
    const GifImageDesc desc = gif->Image;
    // Checked before the index buffer is allocated, with 64-bit factors so that the product cannot
    // wrap.
    if (desc.Width <= 0 || desc.Height <= 0 ||
        static_cast<uint64_t>(desc.Width) * static_cast<uint64_t>(desc.Height) > kMaxImagePixels)
      break;
    // Sizes are settled at the first image only; later frames are scaled by the same screen and
    // output size.
    if (!compositor) {
      // A logical screen of no size divides by nothing: the first frame's extent stands for it.
      if (screenWidth <= 0 || screenHeight <= 0) {
        screenWidth = desc.Left + desc.Width;
        screenHeight = desc.Top + desc.Height;
      }
      if (!PictureSizeAllowed(screenWidth, screenHeight)) return false;
      if (width <= 0 || height <= 0) {
        width = screenWidth;
        height = screenHeight;
      }
      if (!PictureSizeAllowed(width, height)) return false;
      *chosenWidth = width;
      *chosenHeight = height;
      compositor = std::make_unique<Compositor>(width, height, screenWidth, screenHeight);
    }
    indices.assign(static_cast<size_t>(desc.Width) * desc.Height, 0);
    bool complete = true;
    for (int y : RowOrder(desc.Height, desc.Interlace)) {
      // Each line is stored at its final row, so Compose needs no knowledge of interlacing.
      if (DGifGetLine(gif, indices.data() + static_cast<size_t>(y) * desc.Width, desc.Width) == GIF_ERROR) {
        complete = false;
        break;
      }
    }
    // A frame cut short is dropped whole instead of being shown in part.
    if (!complete) break;
    pixelsUsed += static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    // Each frame costs the full output area, however small its own rectangle is. The first frame
    // is exempt, so a large still image can pass.
    if (pixelsUsed > kMaxAnimationPixels && frames > 0) break;
    // A frame's own color map takes precedence over the global one.
    const ColorMapObject* colors = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    compositor->Compose(indices, desc, colors, control);
    // A missing or zero delay becomes 50, half a second in GIF's hundredths.
    GIFFrame out{compositor->Image(), compositor->Mask(), compositor->Transparent(),
                 control.delay > 0 ? control.delay : 50, control.disposal};
    ++frames;
    // The callback stops decoding by returning false; that frame is already counted.
    if (!frame(out)) break;
    compositor->Dispose(control.disposal);
    // Control values hold for one image only and must not leak into the next.
    control = Control();
    if (frames >= kMaxAnimationFrames) break;
  }
  return frames > 0;
}

}  // namespace html
