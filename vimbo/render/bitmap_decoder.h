#pragma once
// Decoding of bitmap characters into Bitmaps, once, on first use: JPEG
// pictures (DefineBits against the movie's JPEG tables, DefineBitsJPEG2 with
// its own tables, DefineBitsJPEG3 with a zlib-compressed alpha plane) through
// libjpeg, and the zlib-compressed lossless bitmaps (DefineBitsLossless and
// DefineBitsLossless2, colour-mapped, 15-bit and 32-bit).
//
// Decoding never stops the movie: data that cannot be decoded leave the
// bitmap empty (its fills then show their fallback colour). Sizes are bounded
// per bitmap and per movie (kMaxBitmapPixels, kMaxMoviePixels).

#include <cstdint>

#include "vimbo/core/bitmap.h"
#include "vimbo/core/character_entry.h"

namespace vimbo {

class MovieStream;

// Decodes a bitmap entry unless it has been tried before.
void DecodeBitmap(MovieStream& movie, CharacterEntry& entry);

// The pieces, for tests and fuzzing. Each leaves `out` empty on failure.
// A JPEG picture from `image` (with `tables` decoded first when given).
bool DecodeJpegBitmap(MovieSpan tables, MovieSpan image, int64_t maxPixels, Bitmap& out);
// The zlib alpha plane of DefineBitsJPEG3 applied to a decoded picture.
void ApplyJpegAlpha(MovieSpan alpha, Bitmap& bitmap);
// A DefineBitsLossless (withAlpha false) or DefineBitsLossless2 body after the id.
bool DecodeLosslessBitmap(MovieSpan body, bool withAlpha, int64_t maxPixels, Bitmap& out);
// A DefineBitsJPEG3 body after the id: the picture and its alpha plane.
bool DecodeJpegWithAlpha(MovieSpan body, int64_t maxPixels, Bitmap& out);

}  // namespace vimbo
