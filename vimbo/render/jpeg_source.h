#pragma once
/* The movie player's JPEG decoding through libjpeg, behind a small C seam:
 * the library's fatal errors jump back inside these functions (never across
 * C++ frames) and come out as a refusal (0).
 *
 * Data are decoded from memory; data that end early read as if an end of
 * image marker followed. A DefineBits image decodes against the movie's
 * JPEG tables, read first from their own stream. Output is 32-bit frame
 * colours (greyscale pictures as greys); CMYK and YCCK
 * pictures are refused, as are pictures larger than the pixel bound given
 * and progressive pictures with more than VIMBO_JPEG_MAX_SCANS scans. */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VIMBO_JPEG_MAX_SCANS 500

typedef struct VimboJpeg VimboJpeg;

/* A decompressor, or NULL when memory is short. */
VimboJpeg* vimbo_jpeg_create(void);
void vimbo_jpeg_destroy(VimboJpeg* jpeg);

/* Reads the tables (and anything up to the first image) of `tables`, then the
 * image header of `image` (or, when `tables` is NULL, the tables and header
 * both from `image`), and starts decompressing. 1 with the output size, or 0
 * when the data are refused or the picture has more than `maxPixels` pixels. */
int vimbo_jpeg_start(VimboJpeg* jpeg, const uint8_t* tables, size_t tablesSize, const uint8_t* image,
                     size_t imageSize, int64_t maxPixels, uint32_t* width, uint32_t* height);

/* Decodes every row of the started picture into 32-bit frame colours (alpha
 * 255 in the top byte, then red, green, blue in the low byte), row y at
 * pixels + y * rowWords. 1 on success, 0 on a fatal error. */
int vimbo_jpeg_read(VimboJpeg* jpeg, uint32_t* pixels, size_t rowWords);

#ifdef __cplusplus
}
#endif
