#pragma once
// GIF pictures through giflib, read from memory record by record, every
// frame composited into a full-size picture with a transparency mask:
//
//   frame image  = the picture so far, with the frame's opaque pixels on top;
//   frame mask   = transparent where the frame is transparent (or outside
//                  its rectangle) and nothing before it was painted;
//   disposal 0 or 1 keeps the frame as the picture so far for the next one;
//   any other disposal (2 and 3 alike) leaves the picture as it was before.
//
// The mask rule is the one real animations need: a transparent pixel of a
// frame shows what the frames before it painted there, so it is see-through
// only where none of them painted. (Making every transparent pixel of a frame
// see-through would punch holes into the earlier frames' pixels.)
//
// Frames are scaled to the image's size when the page asked for another one.
// A logical screen of 0 x 0 takes the first frame's extent. Pictures above
// the image limits are refused; frames past the animation limits are left out.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "html/Picture.h"

namespace html {

struct GIFFrame {
  const Picture& image;               // black where transparent
  const std::vector<uint8_t>& mask;   // one byte a pixel, 1 where transparent
  bool transparent;                   // any pixel of the mask is set
  int delay;                          // hundredths of a second, 50 for 0 or less
  int disposal;                       // as the file gives it
};

// Decodes `data` at width x height (0, 0: the logical screen's size) and
// hands each frame to `frame` in order; a false return stops. The size
// chosen is set before the first frame. False when the data is no GIF, holds
// no frame or is too large.
bool DecodeGIF(const uint8_t* data, size_t size, int width, int height, int* chosenWidth, int* chosenHeight,
               const std::function<bool(const GIFFrame&)>& frame);

}  // namespace html
