/* See jpeg_source.h. */
#include "vimbo/render/jpeg_source.h"

#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <jpeglib.h>

/* The decompressor may use this much memory (progressive pictures keep every
 * coefficient of the picture). */
#define VIMBO_JPEG_MEMORY (160L * 1024 * 1024)

struct VimboJpeg {
  struct jpeg_decompress_struct info;
  struct jpeg_error_mgr error;
  struct jpeg_source_mgr source;
  struct jpeg_progress_mgr progress;
  jmp_buf escape;
  const uint8_t* data;
  size_t size;
  int created;
};

static const JOCTET kEndOfImage[2] = {0xFF, (JOCTET)JPEG_EOI};

/* Output: frame colours (blue, green, red, alpha 255 in memory order) where
   the library can make them, else red, green, blue converted here. Greyscale
   pictures come out as grey colours either way. */
#ifdef JCS_EXTENSIONS
static const J_COLOR_SPACE kOutputSpace = JCS_EXT_BGRA;
static const int kOutputComponents = 4;
#else
static const J_COLOR_SPACE kOutputSpace = JCS_RGB;
static const int kOutputComponents = 3;
#endif

static VimboJpeg* Outer(j_common_ptr info) { return (VimboJpeg*)((char*)info - offsetof(VimboJpeg, info)); }

/* Fatal errors leave the library through the jump; messages are never shown. */
static void ErrorExit(j_common_ptr info) { longjmp(Outer(info)->escape, 1); }
static void EmitMessage(j_common_ptr info, int level) { (void)info, (void)level; }
static void OutputMessage(j_common_ptr info) { (void)info; }
static void FormatMessage(j_common_ptr info, char* buffer) {
  (void)info;
  buffer[0] = 0;
}
static void ResetErrorManager(j_common_ptr info) { (void)info; }

/* Hostile progressive pictures can hold thousands of scans, each a full pass. */
static void ProgressMonitor(j_common_ptr info) {
  j_decompress_ptr d = (j_decompress_ptr)info;
  if (d->is_decompressor && d->input_scan_number > VIMBO_JPEG_MAX_SCANS) ErrorExit(info);
}

static void InitSource(j_decompress_ptr info) { (void)info; }
static void TermSource(j_decompress_ptr info) { (void)info; }

/* The whole of the data is the buffer; past its end an end of image follows. */
static boolean FillInputBuffer(j_decompress_ptr info) {
  VimboJpeg* jpeg = Outer((j_common_ptr)info);
  if (jpeg->data) {
    info->src->next_input_byte = jpeg->data;
    info->src->bytes_in_buffer = jpeg->size;
    jpeg->data = NULL;
    if (jpeg->size > 0) return TRUE;
  }
  info->src->next_input_byte = kEndOfImage;
  info->src->bytes_in_buffer = sizeof kEndOfImage;
  return TRUE;
}

static void SkipInputData(j_decompress_ptr info, long count) {
  struct jpeg_source_mgr* src = info->src;
  if (count <= 0) return;
  while ((size_t)count > src->bytes_in_buffer) {
    count -= (long)src->bytes_in_buffer;
    FillInputBuffer(info);
  }
  src->next_input_byte += count;
  src->bytes_in_buffer -= (size_t)count;
}

static void PointAt(VimboJpeg* jpeg, const uint8_t* data, size_t size) {
  jpeg->data = data;
  jpeg->size = data ? size : 0;
  jpeg->source.next_input_byte = NULL;
  jpeg->source.bytes_in_buffer = 0;
}

static int Create(VimboJpeg* jpeg) {
  jpeg->info.err = jpeg_std_error(&jpeg->error);
  jpeg->error.error_exit = ErrorExit;
  jpeg->error.emit_message = EmitMessage;
  jpeg->error.output_message = OutputMessage;
  jpeg->error.format_message = FormatMessage;
  jpeg->error.reset_error_mgr = ResetErrorManager;
  jpeg->error.trace_level = 0;
  if (setjmp(jpeg->escape)) return 0;
  jpeg_create_decompress(&jpeg->info);
  jpeg->created = 1;
  jpeg->info.mem->max_memory_to_use = VIMBO_JPEG_MEMORY;
  jpeg->source.init_source = InitSource;
  jpeg->source.fill_input_buffer = FillInputBuffer;
  jpeg->source.skip_input_data = SkipInputData;
  jpeg->source.resync_to_restart = jpeg_resync_to_restart;
  jpeg->source.term_source = TermSource;
  jpeg->info.src = &jpeg->source;
  jpeg->progress.progress_monitor = ProgressMonitor;
  jpeg->info.progress = &jpeg->progress;
  return 1;
}

VimboJpeg* vimbo_jpeg_create(void) {
  VimboJpeg* jpeg = (VimboJpeg*)calloc(1, sizeof(VimboJpeg));
  if (jpeg && !Create(jpeg)) {
    vimbo_jpeg_destroy(jpeg);
    jpeg = NULL;
  }
  return jpeg;
}

void vimbo_jpeg_destroy(VimboJpeg* jpeg) {
  if (!jpeg) return;
  if (jpeg->created) jpeg_destroy_decompress(&jpeg->info);
  free(jpeg);
}

int vimbo_jpeg_start(VimboJpeg* jpeg, const uint8_t* tables, size_t tablesSize, const uint8_t* image,
                     size_t imageSize, int64_t maxPixels, uint32_t* width, uint32_t* height) {
  j_decompress_ptr info = &jpeg->info;
  if (setjmp(jpeg->escape)) {
    /* The decompressor goes back to its start and stays usable. */
    jpeg_abort_decompress(info);
    return 0;
  }
  jpeg_abort_decompress(info);
  int header;
  if (tables) {
    PointAt(jpeg, tables, tablesSize);
    header = jpeg_read_header(info, FALSE);
    /* Tables that run on into a picture of their own: keep the tables only. */
    if (header == JPEG_HEADER_OK) jpeg_abort_decompress(info);
    PointAt(jpeg, image, imageSize);
    header = jpeg_read_header(info, TRUE);
  } else {
    /* Tables and picture in one stream, or a tables stream followed by an
       abbreviated picture. */
    PointAt(jpeg, image, imageSize);
    header = jpeg_read_header(info, FALSE);
    if (header == JPEG_HEADER_TABLES_ONLY) header = jpeg_read_header(info, TRUE);
  }
  if (header != JPEG_HEADER_OK) {
    jpeg_abort_decompress(info);
    return 0;
  }
  if (info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK ||
      (int64_t)info->image_width * info->image_height > maxPixels) {
    jpeg_abort_decompress(info);
    return 0;
  }
  info->out_color_space = kOutputSpace;
  jpeg_start_decompress(info);
  if (info->output_components != kOutputComponents) {
    jpeg_abort_decompress(info);
    return 0;
  }
  *width = info->output_width;
  *height = info->output_height;
  return 1;
}

#ifndef JCS_EXTENSIONS
/* One row of red, green and blue samples as frame colours. */
static void ConvertRow(const JSAMPLE* in, uint32_t* out, JDIMENSION width) {
  JDIMENSION x;
  for (x = 0; x < width; ++x, in += 3) out[x] = 0xFF000000u | (uint32_t)in[0] << 16 | (uint32_t)in[1] << 8 | in[2];
}
#endif

static int ReadRows(j_decompress_ptr info, uint32_t* pixels, size_t rowWords) {
  const JDIMENSION width = info->output_width, height = info->output_height;
#ifdef JCS_EXTENSIONS
  /* The library writes frame colours straight into the bitmap's rows. */
  (void)width;
  while (info->output_scanline < height) {
    JSAMPROW row = (JSAMPROW)(pixels + (size_t)info->output_scanline * rowWords);
    if (jpeg_read_scanlines(info, &row, 1) != 1) return 0;
  }
#else
  JSAMPARRAY row = (*info->mem->alloc_sarray)((j_common_ptr)info, JPOOL_IMAGE, width * 3, 1);
  while (info->output_scanline < height) {
    JDIMENSION y = info->output_scanline;
    if (jpeg_read_scanlines(info, row, 1) != 1) return 0;
    ConvertRow(row[0], pixels + (size_t)y * rowWords, width);
  }
#endif
  jpeg_finish_decompress(info);
  return 1;
}

int vimbo_jpeg_read(VimboJpeg* jpeg, uint32_t* pixels, size_t rowWords) {
  if (setjmp(jpeg->escape)) {
    jpeg_abort_decompress(&jpeg->info);
    return 0;
  }
  if (!ReadRows(&jpeg->info, pixels, rowWords)) {
    jpeg_abort_decompress(&jpeg->info);
    return 0;
  }
  return 1;
}
