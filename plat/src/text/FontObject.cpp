// FreeType faces with the classic metrics (see text.h).
#include "text/FontObject.h"

#include <algorithm>
#include <cstring>

#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include "gfx/StockObjects.h"
#include "text/FontRegistry.h"

namespace plat::text {
namespace {

// round(v * ppem / upem), halves up, for either sign.
LONG scaleRound(long v, long ppem, long upem) {
  // Adding half the divisor and taking the floor rounds halves up: 1854 units at 14 of 2048 is
  // 12.67 and gives 13, while -1.5 gives -1.
  long num = 2 * v * ppem + upem, den = 2 * upem;
  long q = num / den;
  // Division truncates toward zero, so an inexact negative quotient steps down to the floor: -6 /
  // 8 gives 0, then -1.
  if ((num % den != 0) && ((num < 0) != (den < 0))) --q;
  return static_cast<LONG>(q);
}

}  // namespace

FontObject::FontObject(const LOGFONT& request) : GdiObject(gfx::ObjectKind::Font), request_(request) {
  // Ends the name whatever the caller filled in, since chooseFont reads it as a C string.
  request_.lfFaceName[sizeof request_.lfFaceName - 1] = 0;
}

FontObject::~FontObject() {
  // Runs before the members are destroyed, so the bytes in file_ that the face reads from are
  // still there.
  if (face_) FT_Done_Face(face_);
}

void FontObject::load() {
  if (loaded_) return;
  // Set before the work: advance, called below, enters load again and must return at once. It also
  // means a failed load is not tried again.
  loaded_ = true;
  // From 600 up a bold face is sought, but tmWeight reports the weight as requested.
  bool bold = request_.lfWeight >= 600;
  bool italic = request_.lfItalic != 0;
  FontChoice choice = chooseFont(request_.lfFaceName, bold, italic);
  faceName_ = choice.reportedName;
  syntheticBold_ = choice.syntheticBold;
  syntheticItalic_ = choice.syntheticItalic;
  metrics_.tmWeight = request_.lfWeight ? request_.lfWeight : FW_NORMAL;
  metrics_.tmItalic = italic;
  metrics_.tmUnderlined = request_.lfUnderline != 0;
  metrics_.tmStruckOut = request_.lfStrikeOut != 0;
  metrics_.tmCharSet = request_.lfCharSet;
  FT_Library lib = ftLibrary();
  if (!choice.path.empty()) file_ = fontFileBytes(choice.path);
  // Without a usable file the metrics are made from the height alone: 20 gives ascent 16 and
  // descent 4. Advances are then 0 and glyphs null.
  if (!file_ || !lib ||
      FT_New_Memory_Face(lib, file_->data(), static_cast<FT_Long>(file_->size()), choice.faceIndex, &face_) != 0) {
    face_ = nullptr;
    long h = request_.lfHeight < 0 ? -request_.lfHeight : (request_.lfHeight ? request_.lfHeight : 16);
    metrics_.tmHeight = static_cast<LONG>(h);
    metrics_.tmAscent = static_cast<LONG>(h * 4 / 5);
    metrics_.tmDescent = metrics_.tmHeight - metrics_.tmAscent;
    return;
  }
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
  auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face_, FT_SFNT_HHEA));
  auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(face_, FT_SFNT_POST));
  long upem = face_->units_per_EM ? face_->units_per_EM : 2048;
  // Descents are kept positive downward here; FreeType's descender is negative below the baseline,
  // hence the sign change.
  long winAscent = os2 ? os2->usWinAscent : face_->ascender;
  long winDescent = os2 ? os2->usWinDescent : -face_->descender;
  if (winAscent + winDescent <= 0) {
    winAscent = face_->ascender;
    winDescent = -face_->descender;
  }
  long height = request_.lfHeight ? request_.lfHeight : 16;
  long ppem;
  // A negative height asks for the em size, a positive one for the whole cell. With 2048 units per
  // em and ascent plus descent of 1854 + 434, a height of 16 gives 14 pixels per em.
  if (height < 0) {
    ppem = -height;
  } else {
    ppem = scaleRound(height, upem, winAscent + winDescent);
  }
  // Sizes are bounded so glyph images stay small.
  ppem = std::clamp<long>(ppem, 1, 1000);
  ppem_ = static_cast<int>(ppem);
  FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(ppem));
  TEXTMETRIC& m = metrics_;
  // Ascent and descent are rounded apart and then added, so the cell can differ a little from the
  // requested height.
  m.tmAscent = scaleRound(winAscent, ppem, upem);
  m.tmDescent = scaleRound(winDescent, ppem, upem);
  m.tmHeight = m.tmAscent + m.tmDescent;
  m.tmInternalLeading = m.tmHeight - static_cast<LONG>(ppem);
  long hheaAscent = hhea ? hhea->Ascender : face_->ascender;
  long hheaDescent = hhea ? hhea->Descender : face_->descender;
  long lineGap = hhea ? hhea->Line_Gap : 0;
  // Takes from the line gap what the Windows cell already adds beyond the hhea one, and does not
  // go below 0. With equal cells, a gap of 67 at 16 of 2048 gives 1.
  m.tmExternalLeading =
      std::max<LONG>(0, scaleRound(lineGap - ((winAscent + winDescent) - (hheaAscent - hheaDescent)), ppem, upem));
  m.tmAveCharWidth = os2 ? scaleRound(os2->xAvgCharWidth, ppem, upem) : 0;
  m.tmMaxCharWidth = scaleRound(face_->bbox.xMax - face_->bbox.xMin, ppem, upem);
  // Needs the pixel size set above, as it measures a real glyph.
  if (m.tmAveCharWidth <= 0) m.tmAveCharWidth = std::max(1, advance('x'));
  m.tmPitchAndFamily = FT_IS_FIXED_WIDTH(face_) ? 0 : 1;  // set bit: variable pitch
  if (post) {
    underlineOffset_ = scaleRound(post->underlinePosition, ppem, upem);
    underlineThickness_ = std::max<LONG>(1, scaleRound(post->underlineThickness, ppem, upem));
  } else {
    // No post table: the bar sits half the descent below the baseline and keeps its default
    // thickness of 1.
    underlineOffset_ = -std::max<LONG>(1, m.tmDescent / 2);
  }
  if (os2 && os2->yStrikeoutSize > 0) {
    strikeOffset_ = scaleRound(os2->yStrikeoutPosition, ppem, upem);
    strikeThickness_ = std::max<LONG>(1, scaleRound(os2->yStrikeoutSize, ppem, upem));
  } else {
    strikeOffset_ = m.tmAscent / 3;
  }
}

const TEXTMETRIC& FontObject::metrics() {
  load();
  return metrics_;
}

const std::string& FontObject::faceName() {
  load();
  return faceName_;
}

FT_UInt FontObject::glyphIndex(char32_t cp) {
  // Does not check face_; callers run load and test it first.
  FT_UInt index = FT_Get_Char_Index(face_, cp);
  return index;  // 0 (the default glyph) when missing
}

int FontObject::advance(char32_t cp) {
  load();
  if (!face_) return 0;
  auto it = advances_.find(cp);
  if (it != advances_.end()) return it->second;
  int adv = 0;
  if (FT_Load_Glyph(face_, glyphIndex(cp), FT_LOAD_DEFAULT) == 0) {
    // Emboldening widens the glyph, so it comes before the advance is read.
    if (syntheticBold_) FT_GlyphSlot_Embolden(face_->glyph);
    // Advances are in 1/64 pixel; adding 32 rounds to nearest, so 480 (7.5 pixels) gives 8.
    adv = static_cast<int>((face_->glyph->advance.x + 32) >> 6);
  }
  advances_.emplace(cp, adv);
  return adv;
}

bool FontObject::render(FT_UInt index, bool smooth, Glyph& out) {
  // Embedded bitmaps are refused so that there is an outline to slant or embolden.
  FT_Int32 flags = FT_LOAD_NO_BITMAP | (smooth ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO);
  if (FT_Load_Glyph(face_, index, flags) != 0) return false;
  FT_GlyphSlot slot = face_->glyph;
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    if (syntheticItalic_) {
      // 16.16 fixed point: x moves right by about 0.21 of y, which slants the glyph about the
      // baseline.
      FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};
      FT_Outline_Transform(&slot->outline, &shear);
    }
    // The strength is in 1/64 pixel, at least one pixel: 48 pixels per em gives 128, or two.
    if (syntheticBold_) FT_Outline_Embolden(&slot->outline, std::max<FT_Pos>(64, ppem_ * 64 / 24));
  }
  if (FT_Render_Glyph(slot, smooth ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0) return false;
  const FT_Bitmap& b = slot->bitmap;
  out.width = static_cast<int>(b.width);
  out.height = static_cast<int>(b.rows);
  out.left = slot->bitmap_left;
  out.top = slot->bitmap_top;
  out.coverage.assign(static_cast<size_t>(out.width) * out.height, 0);
  for (int y = 0; y < out.height; ++y) {
    // Rows are pitch bytes apart, which can differ from the width; coverage is packed without
    // gaps.
    const unsigned char* row = b.buffer + static_cast<ptrdiff_t>(y) * b.pitch;
    for (int x = 0; x < out.width; ++x) {
      // Monochrome rows hold eight pixels a byte, leftmost in the high bit: x = 10 is bit 5 of
      // byte 1.
      uint8_t c = b.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0) : row[x];
      out.coverage[static_cast<size_t>(y) * out.width + x] = c;
    }
  }
  return true;
}

const Glyph* FontObject::glyph(char32_t cp, bool smooth) {
  load();
  if (!face_) return nullptr;
  auto& cache = smooth ? smooth_ : mono_;
  auto it = cache.find(cp);
  if (it != cache.end()) return &it->second;
  Glyph g;
  g.advance = advance(cp);
  // If rendering fails, the glyph keeps its advance with an empty image and is cached that way.
  render(glyphIndex(cp), smooth, g);
  // Map elements stay put when others are added, so the pointer holds for the font's life.
  return &cache.emplace(cp, std::move(g)).first->second;
}

FontObject* fontOf(const gfx::DcState& state) {
  // The kind is checked before the cast because the context holds a base-class pointer.
  if (state.font && state.font->kind == gfx::ObjectKind::Font) return static_cast<FontObject*>(state.font.get());
  return nullptr;
}

}  // namespace plat::text

namespace plat::gfx {

std::shared_ptr<GdiObject> makeSystemFont() {
  LOGFONT lf;
  lf.lfHeight = 16;
  lf.lfWeight = FW_BOLD;
  // No alias bears this name, so unless a font file has that family, chooseFont falls back to the
  // sans family.
  std::strcpy(lf.lfFaceName, "System");
  return std::make_shared<text::FontObject>(lf);
}

}  // namespace plat::gfx
