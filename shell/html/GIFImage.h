#pragma once
// A GIF page image: every frame composited into a full-size bitmap with its
// mask (GIFDecoder.h), advanced by the display's timers. An animation starts
// at its first NextFrame (the end of Decode) and runs until the image goes.
//
// A frame is drawn through its mask whenever any of its pixels is
// transparent, also when the frame itself has no transparent colour: the
// parts that no frame has painted yet show the page behind them.

#include <vector>

#include "html/StaticImage.h"

namespace html {

class GIFImage : public StaticImage {
 public:
  struct Frame {
    plat::HBITMAP image = nullptr;
    plat::HBITMAP mask = nullptr;
    bool transparent = false;
    int delay = 50;  // hundredths of a second
  };

  // `display` arms the timers of the frames; it must outlive the image (null: no animation).
  explicit GIFImage(AnimationHost* display) : display_(display) {}
  ~GIFImage() override;

  bool IsReady() const override { return !frames_.empty() || StaticImage::IsReady(); }
  void Draw(PaintContext& dc, int x, int y) override;
  bool Decode(plat::HWND window, plat::HPALETTE palette, const uint8_t* bytes, size_t length) override;
  void NextFrame() override;
  void TakeOver(StaticImage& other) override;
  std::unique_ptr<StaticImage> CreateEmpty() override { return std::make_unique<GIFImage>(display_); }

  const std::vector<Frame>& Frames() const { return frames_; }
  int CurrentFrame() const { return current_; }

 private:
  void FreeFrames();

  std::vector<Frame> frames_;
  int current_ = -1;
  AnimationHost* display_;
};

}  // namespace html
