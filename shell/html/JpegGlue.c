/* See JpegGlue.h. */
#include "html/JpegGlue.h"

#include <string.h>

#include <jerror.h>

#define ZEV_SOURCE_BLOCK 4096

/* pub must stay first: libjpeg keeps only a pointer to it, and the callbacks cast that pointer
   back to the whole struct. */
struct zev_source_mgr {
  struct jpeg_source_mgr pub;
  const unsigned char* data;
  unsigned long remaining;
  JOCTET* buffer;
  int start_of_file;
};

static void zev_init_source(j_decompress_ptr cinfo) {
  ((struct zev_source_mgr*)cinfo->src)->start_of_file = 1;
}

/* Copies the next block of the caller's memory into the buffer: 10000 bytes arrive as 4096, 4096
   and 1808, and the call after that finds nothing left. */
static boolean zev_fill_input_buffer(j_decompress_ptr cinfo) {
  struct zev_source_mgr* src = (struct zev_source_mgr*)cinfo->src;
  size_t count = src->remaining < ZEV_SOURCE_BLOCK ? (size_t)src->remaining : ZEV_SOURCE_BLOCK;
  if (count > 0) {
    memcpy(src->buffer, src->data, count);
    src->data += count;
    src->remaining -= count;
  } else {
    /* ERREXIT does not return; it ends in the jump of zev_error_exit. Input that runs out after
       some data only warns. */
    if (src->start_of_file) ERREXIT(cinfo, JERR_INPUT_EMPTY);
    WARNMS(cinfo, JWRN_JPEG_EOF);
    /* A fake end of image lets the decoder finish with what it has. */
    src->buffer[0] = (JOCTET)0xFF;
    src->buffer[1] = (JOCTET)JPEG_EOI;
    count = 2;
  }
  src->pub.next_input_byte = src->buffer;
  src->pub.bytes_in_buffer = count;
  src->start_of_file = 0;
  return TRUE;
}

/* Refills until the skip ends inside the buffer: skipping 5000 with 1000 buffered leaves 4000, a
   refill brings 4096, and 96 remain. Past the end each refill still yields two bytes, so the loop
   finishes. */
static void zev_skip_input_data(j_decompress_ptr cinfo, long n) {
  struct jpeg_source_mgr* src = cinfo->src;
  if (n <= 0) return;
  while ((size_t)n > src->bytes_in_buffer) {
    n -= (long)src->bytes_in_buffer;
    (void)(*src->fill_input_buffer)(cinfo);
  }
  src->next_input_byte += n;
  src->bytes_in_buffer -= (size_t)n;
}

static void zev_term_source(j_decompress_ptr cinfo) { (void)cinfo; }

void jpeg_buffer_src(j_decompress_ptr cinfo, const unsigned char* data, unsigned long length) {
  struct zev_source_mgr* src;
  if (cinfo->src == NULL) {
    /* Permanent pool memory lasts until the decompressor is destroyed, so a second call with the
       same cinfo reuses the struct and its buffer. */
    src = (struct zev_source_mgr*)(*cinfo->mem->alloc_small)((j_common_ptr)cinfo, JPOOL_PERMANENT,
                                                               sizeof(struct zev_source_mgr));
    src->buffer =
        (JOCTET*)(*cinfo->mem->alloc_small)((j_common_ptr)cinfo, JPOOL_PERMANENT, ZEV_SOURCE_BLOCK * sizeof(JOCTET));
    cinfo->src = &src->pub;
  }
  src = (struct zev_source_mgr*)cinfo->src;
  src->data = data;
  src->remaining = length;
  /* An empty buffer makes the first read call zev_fill_input_buffer. */
  src->pub.bytes_in_buffer = 0;
  src->pub.next_input_byte = NULL;
  src->pub.init_source = zev_init_source;
  src->pub.fill_input_buffer = zev_fill_input_buffer;
  src->pub.skip_input_data = zev_skip_input_data;
  src->pub.resync_to_restart = jpeg_resync_to_restart;
  src->pub.term_source = zev_term_source;
}

static void zev_output_message(j_common_ptr cinfo) {
  char text[JMSG_LENGTH_MAX];
  (*cinfo->err->format_message)(cinfo, text);
  /* Kept quiet: a broken page image is no news for the user. */
}

/* Negative levels are warnings: decoding goes on, and num_warnings counts each one, while below
   trace level 3 only the first is passed on. */
static void zev_emit_message(j_common_ptr cinfo, int level) {
  struct jpeg_error_mgr* err = cinfo->err;
  if (level < 0) {
    if (err->num_warnings == 0 || err->trace_level >= 3) (*err->output_message)(cinfo);
    err->num_warnings++;
  } else if (err->trace_level >= level) {
    (*err->output_message)(cinfo);
  }
}

static void zev_error_exit(j_common_ptr cinfo) {
  (*cinfo->err->output_message)(cinfo);
  /* Back into zev_jpeg_decode, which destroys the decompressor; nothing is
   * thrown through libjpeg's frames. */
  longjmp(((struct zev_error_mgr*)cinfo->err)->jump, 1);
}

/* The standard handlers go in first, since jpeg_std_error would overwrite the three replaced here.
   err must be the pub member of a zev_error_mgr, because zev_error_exit casts it back to reach
   jump. */
struct jpeg_error_mgr* jpeg_zev_error(struct jpeg_error_mgr* err) {
  jpeg_std_error(err);
  err->error_exit = zev_error_exit;
  err->emit_message = zev_emit_message;
  err->output_message = zev_output_message;
  return err;
}

enum zev_jpeg_status zev_jpeg_decode(const struct zev_jpeg_request* request, unsigned* width, unsigned* height) {
  struct jpeg_decompress_struct cinfo;
  struct zev_error_mgr err;
  unsigned char* base;
  size_t stride = 0;
  JSAMPROW rows[16];

  memset(&cinfo, 0, sizeof cinfo);
  *width = 0;
  *height = 0;
  cinfo.err = jpeg_zev_error(&err.pub);
  /* Set before the first libjpeg call that can fail, as zev_error_exit jumps here. Only libjpeg's
     own memory is released; rows obtained from allocate stay with the caller. */
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return ZEV_JPEG_BROKEN;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_buffer_src(&cinfo, request->data, request->length);
  (void)jpeg_read_header(&cinfo, TRUE);
  if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) {
    jpeg_destroy_decompress(&cinfo);
    return ZEV_JPEG_UNSUPPORTED;
  }
  /* Tested before decompression starts and rows are requested. A limit of 16777216 still admits
     4096 x 4096. */
  if ((unsigned long long)cinfo.image_width * cinfo.image_height > request->max_pixels) {
    jpeg_destroy_decompress(&cinfo);
    return ZEV_JPEG_TOO_LARGE;
  }
  if (request->colormap) {
    int i, c;
    cinfo.out_color_space = JCS_RGB;
    cinfo.quantize_colors = TRUE;
    cinfo.colormap = (*cinfo.mem->alloc_sarray)((j_common_ptr)&cinfo, JPOOL_IMAGE, 256, 3);
    /* The request's map holds one colour component after another: the green of entry 5 comes from
       256 + 5 = 261. */
    for (c = 0; c < 3; ++c)
      for (i = 0; i < 256; ++i) cinfo.colormap[c][i] = request->colormap[c * 256 + i];
    cinfo.actual_number_of_colors = 256;
  } else {
    /* Every colour space the decoder knows, greyscale included, comes out as
     * 4-byte pixels; a 1-component row is never read as 3 bytes a pixel. */
    cinfo.out_color_space = JCS_EXT_BGRX;
  }
  (void)jpeg_start_decompress(&cinfo);
  base = (*request->allocate)(request->context, cinfo.output_width, cinfo.output_height, &stride);
  if (base == NULL) {
    jpeg_destroy_decompress(&cinfo);
    return ZEV_JPEG_NO_MEMORY;
  }
  while (cinfo.output_scanline < cinfo.output_height) {
    JDIMENSION left = cinfo.output_height - cinfo.output_scanline;
    /* rows holds 16 pointers, so 50 scanlines take at best rounds of 16, 16, 16 and 2. libjpeg may
       deliver fewer than asked, so each round starts again from output_scanline. */
    JDIMENSION n = left < 16 ? left : 16;
    JDIMENSION k;
    for (k = 0; k < n; ++k) rows[k] = base + (size_t)(cinfo.output_scanline + k) * stride;
    (void)jpeg_read_scanlines(&cinfo, rows, n);
  }
  *width = cinfo.output_width;
  *height = cinfo.output_height;
  (void)jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return ZEV_JPEG_OK;
}
