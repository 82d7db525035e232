/* The JPEG glue of the HTML display: a memory data source read in blocks of
 * 4096 bytes, an error manager that keeps libjpeg quiet and turns a fatal
 * error into a jump back to the decoder, and the decoder that runs every
 * libjpeg call under that jump. Written in C: libjpeg reports a fatal error
 * by calling error_exit, which must not return, and a C++ exception must not
 * travel through libjpeg's C frames. The C++ side (JPEGDecoder.h) turns a
 * failed decode into a JPEGException. */
#ifndef ZEV_HTML_JPEG_GLUE_H
#define ZEV_HTML_JPEG_GLUE_H

#include <setjmp.h>
#include <stddef.h>
#include <stdio.h>

#include <jpeglib.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The error manager record: libjpeg's own first, then the jump target. */
struct zev_error_mgr {
  struct jpeg_error_mgr pub;
  jmp_buf jump;
};

/* Both are the program's own, not exported: the error manager jumps to a
 * frame only our decoder sets up.
 *
 * Makes the decompressor read from data[0..length), in blocks of 4096 bytes
 * copied into a buffer from libjpeg's permanent pool. The data must stay
 * until the decompressor is finished or destroyed. Call before
 * jpeg_read_header. An empty buffer is a fatal error at the first read;
 * data that ends early gets a fake end-of-image marker and a warning. */
void jpeg_buffer_src(j_decompress_ptr cinfo, const unsigned char* data, unsigned long length);

/* Fills an error manager that prints nothing and, on a fatal error, jumps to
 * `jump` of the zev_error_mgr whose `pub` is `err` (which must be so). */
struct jpeg_error_mgr* jpeg_zev_error(struct jpeg_error_mgr* err);

enum zev_jpeg_status {
  ZEV_JPEG_OK = 0,
  ZEV_JPEG_BROKEN = 1,      /* libjpeg refused the data */
  ZEV_JPEG_UNSUPPORTED = 2, /* CMYK and YCCK pictures */
  ZEV_JPEG_TOO_LARGE = 3,   /* more pixels than allowed */
  ZEV_JPEG_NO_MEMORY = 4    /* the output could not be allocated */
};

struct zev_jpeg_request {
  const unsigned char* data;
  unsigned long length;
  /* NULL: 4-byte pixels blue, green, red, unused. Otherwise 3 x 256 bytes
   * (the red, green and blue of 256 colours): 1-byte indices into that map. */
  const unsigned char* colormap;
  unsigned long max_pixels;
  /* Called once the output size is known; returns the first row of room for
   * `height` rows and sets *stride (bytes per row), or NULL to refuse. */
  unsigned char* (*allocate)(void* context, unsigned width, unsigned height, size_t* stride);
  void* context;
};

/* Decodes the whole picture; *width and *height receive its size. */
enum zev_jpeg_status zev_jpeg_decode(const struct zev_jpeg_request* request, unsigned* width, unsigned* height);

#ifdef __cplusplus
}
#endif

#endif
