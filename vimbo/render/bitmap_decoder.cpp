#include "vimbo/render/bitmap_decoder.h"

#include <algorithm>

#include "vimbo/core/movie_stream.h"
#include "vimbo/core/swf_tags.h"

namespace vimbo {

void DecodeBitmap(MovieStream& movie, CharacterEntry& entry) {
  if (entry.type != CharacterType::Bitmap || entry.bitmapTried || entry.bitmap.HasPixels()) return;
  entry.bitmapTried = true;
  // What this movie may still decode, within the bound of each bitmap.
  int64_t room = std::min(kMaxBitmapPixels, kMaxMoviePixels - movie.bitmapPixels);
  if (room <= 0) return;
  Bitmap& bitmap = entry.bitmap;
  switch (entry.tagCode) {
    case kTagDefineBits:
      // Without the movie's JPEG tables the picture stays empty.
      if (movie.jpegTables) DecodeJpegBitmap(movie.jpegTables, entry.data, room, bitmap);
      break;
    case kTagDefineBitsJpeg2:
      DecodeJpegBitmap({}, entry.data, room, bitmap);
      break;
    case kTagDefineBitsJpeg3:
      DecodeJpegWithAlpha(entry.data, room, bitmap);
      break;
    case kTagDefineBitsLossless:
    case kTagDefineBitsLossless2:
      DecodeLosslessBitmap(entry.data, entry.tagCode == kTagDefineBitsLossless2, room, bitmap);
      break;
    default:
      break;
  }
  if (bitmap.HasPixels()) movie.bitmapPixels += int64_t{bitmap.width} * bitmap.height;
}

}  // namespace vimbo
