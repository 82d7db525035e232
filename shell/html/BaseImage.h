#pragma once
// A page image. The parser makes images through an ImageFactory and sets a
// size given by the page; the display decodes the fetched bytes into them;
// document and screen elements draw them. StaticImage and its decoders
// (JPEGImage, GIFImage, BMPImage) are the real ones; StandInImage stands for
// them in tests of the document side.
//
// Threads: an image is decoded, drawn and destroyed on the display's thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "html/HtmlTypes.h"
#include "plat/gdi.h"

namespace html {

class PaintContext;

class BaseImage {
 public:
  virtual ~BaseImage() = default;
  // Sets the size while nothing is decoded yet; later calls change nothing.
  virtual void SetSize(int width, int height) = 0;
  virtual int GetWidth() const = 0;
  virtual int GetHeight() const = 0;
  // Whether a picture exists to draw.
  virtual bool IsReady() const = 0;
  // Draws again where it was drawn last.
  virtual void Redraw(PaintContext& dc) = 0;
  // Draws the picture with its top-left corner at (x, y); nothing while not ready.
  virtual void Draw(PaintContext& dc, int x, int y) = 0;
  // Decodes fetched bytes for the display of `window` (null: the screen),
  // mapping colours onto `palette` on palette displays; false leaves the
  // image without a picture.
  virtual bool Decode(plat::HWND window, plat::HPALETTE palette, const uint8_t* bytes, size_t length) = 0;
  // Reads a file (UTF-8 path) and decodes it.
  virtual bool LoadFile(plat::HWND window, plat::HPALETTE palette, const std::string& path) = 0;
  // Advances an animation by one frame.
  virtual void NextFrame() {}
  // Where the image was drawn last and its size.
  virtual void GetRect(RECT* rectangle) const = 0;
};

// The decoder class an image URL asks for, by its extension.
enum class ImageKind { kJPEG, kBMP, kGIF };

class ImageFactory {
 public:
  virtual ~ImageFactory() = default;
  // A new, empty image of that kind; `transparent` matters to BMP images.
  virtual std::unique_ptr<BaseImage> CreateImage(ImageKind kind, bool transparent) = 0;
};

// What advances animated images: the display's timers.
class AnimationHost {
 public:
  virtual ~AnimationHost() = default;
  // Arms the image's timer for its next frame in `delayMs`.
  virtual void StartAnimation(BaseImage* image, unsigned delayMs) = 0;
  // The image goes: its timer stops.
  virtual void StopAnimation(BaseImage* image) = 0;
};

}  // namespace html
