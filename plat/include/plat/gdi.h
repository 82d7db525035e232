#pragma once
// Drawing: device contexts, bitmaps and DIB sections, palettes, pens and
// brushes, blits and shapes.
//
// Model. Every device context draws into one surface: the bitmap selected into
// a memory context, the client area of a window (a clipped view of its
// top-level window's 32-bit framebuffer, see display.h), or nothing for the
// screen context (which still answers capabilities and makes compatible
// objects). Coordinates are logical = device pixels offset by the context's
// origin; clipping is one rectangle (the surface, intersected with every
// clip call since the last reset).
//
// Colours. COLORREF is 0x00BBGGRR; 0x01000000|i names entry i of the palette
// selected into the context; 0x02BBGGRR is the palette-relative form. On a
// surface of 8 bits or fewer a colour becomes the index of the nearest entry
// of the surface's colour table: an exact match first (lowest index), else the
// smallest squared distance (lowest index on ties), never dithered; black with
// no exact entry becomes index 0. Blits between surfaces whose colour tables
// are equal copy indices unchanged; otherwise pixels go through their colours.
// A monochrome device bitmap (createBitmap with 1 bit, the default bitmap of a
// new memory context) follows the text/background colour rule in blits: to
// colour 0 is the text colour and 1 the background colour; from colour, the
// background colour becomes 1 and everything else 0. 1-bit DIB sections use
// their colour table like any other DIB.
//
// Screen. The virtual display's depth decides: true colour by default; with 8
// bits (set through display.h) the screen is a palette device with a 256-entry
// system palette whose 20 static colours are fixed, foreground realisation of
// a logical palette puts its colours into entries 10-245, and colours reaching
// a window are mapped to the nearest system palette entry.
//
// Handles are checked on every use; a stale or foreign handle is refused
// (null, 0 or FALSE), never dereferenced. Deleting an object that is still
// selected is allowed: the context keeps drawing with it until it is replaced.
// Stock objects are never deleted. All calls are thread-safe; one context is
// meant to be used by one thread at a time.

#include <cstdint>

#include "plat/types.h"
#include "plat/window.h"

namespace plat {

using COLORREF = DWORD;

constexpr COLORREF rgb(BYTE r, BYTE g, BYTE b) {
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr COLORREF paletteRgb(BYTE r, BYTE g, BYTE b) { return 0x02000000u | rgb(r, g, b); }
constexpr COLORREF paletteIndex(WORD index) { return 0x01000000u | index; }
constexpr BYTE getRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE getGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE getBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }
constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;

// Handles. GDI objects share one base so that selectObject and deleteObject
// take any of them; device contexts (HDC, from window.h) are not GDI objects.
struct GdiObjectTag {};
struct BitmapTag : GdiObjectTag {};
struct PaletteTag : GdiObjectTag {};
struct PenTag : GdiObjectTag {};
struct BrushTag : GdiObjectTag {};
struct FontTag : GdiObjectTag {};
using HGDIOBJ = GdiObjectTag*;
using HBITMAP = BitmapTag*;
using HPALETTE = PaletteTag*;
using HPEN = PenTag*;
using HBRUSH = BrushTag*;  // also declared by window.h, with HDC (DeviceContextTag)
using HFONT = FontTag*;

struct RGBQUAD {
  BYTE rgbBlue = 0;
  BYTE rgbGreen = 0;
  BYTE rgbRed = 0;
  BYTE rgbReserved = 0;
};

struct PALETTEENTRY {
  BYTE peRed = 0;
  BYTE peGreen = 0;
  BYTE peBlue = 0;
  BYTE peFlags = 0;
};
constexpr BYTE PC_RESERVED = 0x01;
constexpr BYTE PC_EXPLICIT = 0x02;
constexpr BYTE PC_NOCOLLAPSE = 0x04;

// A logical palette of up to 256 entries (palNumEntries of them are used).
struct LOGPALETTE {
  WORD palVersion = 0x300;
  WORD palNumEntries = 0;
  PALETTEENTRY palPalEntry[256];
};

// The 40-byte header of a device-independent bitmap.
struct BITMAPINFOHEADER {
  DWORD biSize = 40;
  LONG biWidth = 0;
  LONG biHeight = 0;  // positive: bottom row first; negative: top row first
  WORD biPlanes = 1;
  WORD biBitCount = 0;
  DWORD biCompression = 0;
  DWORD biSizeImage = 0;
  LONG biXPelsPerMeter = 0;
  LONG biYPelsPerMeter = 0;
  DWORD biClrUsed = 0;
  DWORD biClrImportant = 0;
};

// Header plus room for a full colour table. With BI_BITFIELDS the first three
// slots hold the red, green and blue masks as 32-bit values; with
// DIB_PAL_COLORS the table holds 16-bit palette indices.
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[256];
};

constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_RLE8 = 1;
constexpr DWORD BI_RLE4 = 2;
constexpr DWORD BI_BITFIELDS = 3;
constexpr UINT DIB_RGB_COLORS = 0;
constexpr UINT DIB_PAL_COLORS = 1;
constexpr DWORD CBM_INIT = 4;

// Bytes per row of a bitmap: rows are padded to 4 bytes.
constexpr LONG dibStride(LONG width, int bitsPerPixel) {
  return static_cast<LONG>(((static_cast<int64_t>(width) * bitsPerPixel + 31) >> 3) & ~int64_t{3});
}

struct BITMAP {
  LONG bmType = 0;
  LONG bmWidth = 0;
  LONG bmHeight = 0;
  LONG bmWidthBytes = 0;
  WORD bmPlanes = 1;
  WORD bmBitsPixel = 0;
  void* bmBits = nullptr;  // DIB sections only
};

// Raster operations (classic numbers).
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD NOTSRCCOPY = 0x00330008;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int SYSTEM_FONT = 13;
constexpr int DEFAULT_PALETTE = 15;
constexpr int DEFAULT_GUI_FONT = 17;

constexpr int PS_SOLID = 0;
constexpr int PS_NULL = 5;

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Text alignment flags.
constexpr UINT TA_NOUPDATECP = 0;
constexpr UINT TA_UPDATECP = 1;
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;

// Device capabilities.
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMCOLORS = 24;
constexpr int RASTERCAPS = 38;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int SIZEPALETTE = 104;
constexpr int NUMRESERVED = 106;
constexpr int RC_PALETTE = 0x0100;

// Clip results.
constexpr int ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;

// System colours (classic indices) of the fixed light theme.
constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;
constexpr int COLOR_INFOTEXT = 23;
constexpr int COLOR_INFOBK = 24;

// The colour of a system colour index (0 for an unknown index).
COLORREF getSysColor(int index);
// A stock brush of that colour (never deleted); null for an unknown index.
HBRUSH getSysColorBrush(int index);
// a * b / c rounded to the nearest integer (halves away from zero) in 64 bits; -1 when c is 0 or the result overflows.
int mulDiv(int a, int b, int c);

// --- Objects ----------------------------------------------------------------

// A shared stock object (never deleted; deleteObject on it is a no-op that succeeds).
HGDIOBJ getStockObject(int which);
// Deletes a pen, brush, font, bitmap or palette; FALSE for a stale handle.
BOOL deleteObject(HGDIOBJ object);
[[nodiscard]] HBRUSH createSolidBrush(COLORREF colour);
// PS_SOLID or PS_NULL; width 0 draws one pixel wide like width 1.
[[nodiscard]] HPEN createPen(int style, int width, COLORREF colour);

// --- Device contexts ----------------------------------------------------------

// A memory context like `like` (null: the screen) with a 1x1 monochrome bitmap selected.
[[nodiscard]] HDC createCompatibleDC(HDC like);
// Deletes a memory context (not a window context); its selected objects survive.
BOOL deleteDC(HDC dc);
// The client-area context of a window, or the screen context for null; release it with releaseDC.
// Drawing through a window context reaches the screen when the context is
// released (or at gdiFlush): the picture shown is a snapshot taken then, so a
// frame half drawn by one thread is never shown by another.
[[nodiscard]] HDC getDC(HWND window);
// A context for the whole window, its frame included ((0, 0) is the frame's corner).
[[nodiscard]] HDC getWindowDC(HWND window);
int releaseDC(HWND window, HDC dc);
// The window a context draws on (null for memory and screen contexts).
HWND windowFromDC(HDC dc);

// Selects a bitmap (memory contexts only), pen, brush or font; returns the previous one, null on failure.
HGDIOBJ selectObject(HDC dc, HGDIOBJ object);
HBITMAP selectObject(HDC dc, HBITMAP bitmap);
HPEN selectObject(HDC dc, HPEN pen);
HBRUSH selectObject(HDC dc, HBRUSH brush);
HFONT selectObject(HDC dc, HFONT font);
HGDIOBJ getCurrentObject(HDC dc, int kind);  // kind: OBJ_PEN, OBJ_BRUSH, OBJ_PAL, OBJ_FONT, OBJ_BITMAP
constexpr int OBJ_PEN = 1;
constexpr int OBJ_BRUSH = 2;
constexpr int OBJ_PAL = 5;
constexpr int OBJ_FONT = 6;
constexpr int OBJ_BITMAP = 7;

// Pushes the whole context state (objects, colours, modes, position, clip, origin); returns its level (>0) or 0.
int saveDC(HDC dc);
// Restores level n (>0), or the |n|-th most recent for negative n; later levels are dropped.
BOOL restoreDC(HDC dc, int level);

COLORREF setTextColor(HDC dc, COLORREF colour);  // returns the previous one
COLORREF getTextColor(HDC dc);
COLORREF setBkColor(HDC dc, COLORREF colour);
COLORREF getBkColor(HDC dc);
int setBkMode(HDC dc, int mode);  // TRANSPARENT or OPAQUE; returns the previous mode, 0 on failure
int getBkMode(HDC dc);
UINT setTextAlign(HDC dc, UINT align);  // returns the previous alignment
UINT getTextAlign(HDC dc);
BOOL setViewportOrgEx(HDC dc, int x, int y, POINT* previous);

// Narrows the clip rectangle; returns NULLREGION, SIMPLEREGION or ERROR.
int intersectClipRect(HDC dc, int left, int top, int right, int bottom);
// Replaces the clip rectangle (null: the whole surface); rectangle in device pixels.
int selectClipRect(HDC dc, const RECT* rect);
// The clip rectangle in logical coordinates.
int getClipBox(HDC dc, RECT* rect);

int getDeviceCaps(HDC dc, int index);

// --- Shapes (current pen outlines, current brush fills) ---------------------------

BOOL moveToEx(HDC dc, int x, int y, POINT* previous);
// A line from the current position to (x, y), that end point excluded; the position moves there.
BOOL lineTo(HDC dc, int x, int y);
BOOL getCurrentPositionEx(HDC dc, POINT* position);
// Outline with the pen on left..right-1 x top..bottom-1, inside with the brush; without a
// pen the fill covers left..right-2 x top..bottom-2.
BOOL rectangle(HDC dc, int left, int top, int right, int bottom);
// The ellipse inscribed in the same box as rectangle, with the same pen and brush rules.
BOOL ellipse(HDC dc, int left, int top, int right, int bottom);
// Fills left..right-1 x top..bottom-1 with the brush (the current pen is not used).
int fillRect(HDC dc, const RECT* rect, HBRUSH brush);
// A one-pixel frame of the brush on the edge of left..right-1 x top..bottom-1.
int frameRect(HDC dc, const RECT* rect, HBRUSH brush);
COLORREF setPixel(HDC dc, int x, int y, COLORREF colour);  // the colour actually set, or CLR_INVALID
COLORREF getPixel(HDC dc, int x, int y);                   // CLR_INVALID outside the clip

// --- Bitmaps ------------------------------------------------------------------

// A DIB section of 1, 4, 8, 16, 24 or 32 bits (BI_RGB, or BI_BITFIELDS for 16 and 32).
// *bits receives the pixel memory, owned by the bitmap; rows of dibStride bytes, bottom
// row first for a positive height. With DIB_PAL_COLORS the colour table is taken from
// the palette selected into dc at this moment. Null for a bad header.
[[nodiscard]] HBITMAP createDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, void* section = nullptr,
                         DWORD offset = 0);
// A bitmap in the format of the surface of dc (32-bit on a true colour screen, 8-bit
// with the system palette on an 8-bit one, the memory context's bitmap format otherwise).
[[nodiscard]] HBITMAP createCompatibleBitmap(HDC dc, int width, int height);
// A device bitmap of 1 (monochrome) or 32 bits per pixel with optional initial rows (16-bit aligned, top first).
[[nodiscard]] HBITMAP createBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
// A compatible bitmap initialised (CBM_INIT) from DIB rows.
[[nodiscard]] HBITMAP createDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage);
// Fills *out with the bitmap's size, format and (DIB sections) pixel pointer; 0 for a stale handle.
int getObject(HBITMAP bitmap, BITMAP* out);
// Reads rows start..start+lines-1 (counted from the bottom for a positive height in info)
// converted to info's format; with bits null only fills info's header and colour table.
// Returns the number of rows read.
int getDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage);
// Writes DIB rows into the bitmap, converting the format; returns the rows written.
int setDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);
// Copies a rectangle of DIB rows straight to the context; returns the rows copied.
int setDIBitsToDevice(HDC dc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc, UINT startScan,
                      UINT scanLines, const void* bits, const BITMAPINFO* info, UINT usage);
// Stretches (nearest) a rectangle of DIB rows onto the context; returns the rows drawn or 0.
int stretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
// The colour table of the DIB section selected into a memory context.
UINT getDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colours);
UINT setDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colours);

// --- Blits --------------------------------------------------------------------

// Copies with a raster operation: SRCCOPY, SRCAND, SRCPAINT, SRCINVERT, NOTSRCCOPY, and the
// source-free DSTINVERT, PATCOPY (current brush), BLACKNESS, WHITENESS. The operation works on
// destination pixel values after the source is converted to the destination's format.
BOOL bitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop);
// The same with scaling by nearest pixel (destination pixel d takes source d * srcW / destW);
// a negative width or height mirrors that axis.
BOOL stretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth,
                int srcHeight, DWORD rop);
// Copies every source pixel whose colour is not keyColour (source colours compared as RGB).
BOOL transparentBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, int srcWidth,
                    int srcHeight, UINT keyColour);
// Copies each area of src (its pixels, SRCCOPY) to the same size in dest,
// moved by (dx, dy): a frame's changed parts. Into a window context that
// has drawn nothing since it was got or last flushed, the copies reach the
// screen together as the call returns, each pixel written at once into the
// window's picture and into what the screen shows; otherwise they are
// bitBlts, shown when the context is released.
BOOL bitBltAreas(HDC dest, int dx, int dy, HDC src, const RECT* areas, size_t count);
// Makes the calling thread's drawing so far visible: takes the snapshot of
// every window context it drew through, as a release would.
BOOL gdiFlush();
// Fills a rectangle by a source-free raster operation: PATCOPY (current brush), BLACKNESS, WHITENESS, DSTINVERT.
BOOL patBlt(HDC dc, int x, int y, int width, int height, DWORD rop);

// --- Palettes -----------------------------------------------------------------

// The stock palette holds the 20 static colours (entries 0-9 and 246-255 of a system palette).
[[nodiscard]] HPALETTE createPalette(const LOGPALETTE* palette);
UINT getPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
UINT setPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);
// The entry nearest to a colour (rules above); CLR_INVALID for a stale handle.
UINT getNearestPaletteIndex(HPALETTE palette, COLORREF colour);
// Selects a palette for PALETTEINDEX colours and realisation; returns the previous one.
HPALETTE selectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
// On an 8-bit screen, a foreground palette in a window or screen context takes system
// entries 10-245; returns how many system entries changed (0 on a true colour screen).
UINT realizePalette(HDC dc);
UINT getSystemPaletteEntries(HDC dc, UINT start, UINT count, PALETTEENTRY* entries);

}  // namespace plat
