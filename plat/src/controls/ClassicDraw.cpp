/*
 * Draws edges, fills, focus dots and text straight onto the caller's device context and keeps no
 * state between calls. Edges are built from one-pixel frames, each returning the rectangle left
 * inside it, so two calls nest from the outside in. For text, layOutText splits a string into
 * lines that still carry their "&" marks, and drawControlText then places each line by its width
 * without them. Widths and heights come from the font selected into the context, so that font must
 * be selected before anything is measured or drawn.
 */
#include "controls/ClassicDraw.h"

#include <algorithm>

namespace plat::detail {
namespace {

void line(HDC dc, int left, int top, int right, int bottom, int colourIndex) {
  const RECT r{left, top, right, bottom};
  // System colour brushes belong to the system, so this one is not deleted.
  fillRect(dc, &r, getSysColorBrush(colourIndex));
}

// Top and left lines in one colour, bottom and right in another.
RECT frame(HDC dc, const RECT& r, int topLeft, int bottomRight) {
  // Too small for two separate sides: nothing is drawn and the rectangle comes back unchanged, so
  // a nested call on a tiny control is harmless.
  if (r.right - r.left < 2 || r.bottom - r.top < 2) return r;
  line(dc, r.left, r.top, r.right - 1, r.top + 1, topLeft);
  line(dc, r.left, r.top, r.left + 1, r.bottom - 1, topLeft);
  // The bottom and right lines run the full length and come last, so the top-right and bottom-left
  // corners take the second colour.
  line(dc, r.left, r.bottom - 1, r.right, r.bottom, bottomRight);
  line(dc, r.right - 1, r.top, r.right, r.bottom, bottomRight);
  return RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
}

}  // namespace

RECT drawEdge(HDC dc, const RECT& rect, Edge edge) {
  switch (edge) {
    case Edge::raised:
      // The inner call runs first and draws the outer pair; its result is the rectangle for the
      // second pair. A 10 by 10 rectangle leaves 6 by 6.
      return frame(dc, frame(dc, rect, COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW), COLOR_3DLIGHT, COLOR_BTNSHADOW);
    case Edge::pressed:
      return frame(dc, frame(dc, rect, COLOR_3DDKSHADOW, COLOR_3DDKSHADOW), COLOR_BTNSHADOW, COLOR_BTNSHADOW);
    case Edge::sunken:
      return frame(dc, frame(dc, rect, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT), COLOR_3DDKSHADOW, COLOR_3DLIGHT);
    case Edge::etched: {
      const RECT outer{rect.left, rect.top, rect.right - 1, rect.bottom - 1};
      const RECT inner{rect.left + 1, rect.top + 1, rect.right, rect.bottom};
      // Two frames shifted by one pixel. The white one goes first so that the grey one wins where
      // they cross.
      frame(dc, inner, COLOR_BTNHIGHLIGHT, COLOR_BTNHIGHLIGHT);
      frame(dc, outer, COLOR_BTNSHADOW, COLOR_BTNSHADOW);
      line(dc, inner.left, inner.top, inner.left + 1, inner.bottom - 2, COLOR_BTNHIGHLIGHT);
      return RECT{rect.left + 2, rect.top + 2, rect.right - 2, rect.bottom - 2};
    }
    case Edge::thin:
      return frame(dc, rect, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT);
  }
  return rect;
}

void fillSysColor(HDC dc, const RECT& rect, int colourIndex) { fillRect(dc, &rect, getSysColorBrush(colourIndex)); }

void drawFocusRect(HDC dc, const RECT& r) {
  if (r.right - r.left < 2 || r.bottom - r.top < 2) return;
  const COLORREF black = rgb(0, 0, 0);
  // One dot every other pixel, counted along the outline.
  for (int x = r.left; x < r.right; x += 2) {
    setPixel(dc, x, r.top, black);
    if (((x - r.left) + (r.bottom - 1 - r.top)) % 2 == 0) setPixel(dc, x, r.bottom - 1, black);
  }
  for (int y = r.top; y < r.bottom; y += 2) {
    setPixel(dc, r.left, y, black);
    if (((r.right - 1 - r.left) + (y - r.top)) % 2 == 0) setPixel(dc, r.right - 1, y, black);
  }
}

std::string withoutMnemonics(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Handles a mark and the character after it together. "A && &B" gives "A & B": the doubled
    // mark adds one "&" and the single one only its "B". A mark at the very end is dropped.
    if (text[i] == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') out += '&';
      ++i;
      if (i < text.size() && text[i] != '&') out += text[i];
      continue;
    }
    out += text[i];
  }
  return out;
}

char mnemonicOf(std::string_view text) {
  // Stopping one short of the end keeps text[i + 1] readable, so a lone "&" at the end gives 0.
  // "Save && &Close" skips the pair and returns 'C'. Only a to z are raised to upper case.
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    const char c = text[i + 1];
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return 0;
}

int lineHeightOf(HDC dc) {
  TEXTMETRIC metrics;
  getTextMetrics(dc, &metrics);
  return metrics.tmHeight;
}

namespace {

int rawWidth(HDC dc, std::string_view text) {
  SIZE size{};
  getTextExtentPoint32(dc, text.data(), static_cast<int>(text.size()), &size);
  return size.cx;
}

}  // namespace

int textWidthOf(HDC dc, std::string_view text, bool noPrefix) {
  return rawWidth(dc, noPrefix ? std::string(text) : withoutMnemonics(text));
}

std::vector<std::string> layOutText(HDC dc, std::string_view text, int width, unsigned flags) {
  std::vector<std::string> lines;
  const bool noPrefix = (flags & kTextNoPrefix) != 0;
  size_t start = 0;
  // The test is <= so that empty text still yields one empty line, and text ending in a line break
  // yields an empty last line.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    // Without wrapping the whole text is one line, line breaks included.
    if (end == std::string_view::npos || !(flags & kTextWrap)) end = text.size();
    std::string paragraph(text.substr(start, end - start));
    if (!paragraph.empty() && paragraph.back() == '\r') paragraph.pop_back();
    if (!(flags & kTextWrap)) {
      lines.push_back(paragraph);
      break;
    }
    std::string current;
    size_t at = 0;
    while (at < paragraph.size()) {
      size_t blank = paragraph.find(' ', at);
      if (blank == std::string::npos) blank = paragraph.size();
      const std::string word = paragraph.substr(at, blank - at);
      const std::string candidate = current.empty() ? word : current + " " + word;
      // A word moves to a new line only if the current one already holds something, so a single
      // word wider than width stays whole on its own line instead of looping forever.
      if (!current.empty() && textWidthOf(dc, candidate, noPrefix) > width) {
        lines.push_back(current);
        current = word;
      } else {
        current = candidate;
      }
      at = blank + 1;
    }
    // Also runs for an empty paragraph, which keeps blank lines in the height.
    lines.push_back(current);
    start = end + 1;
  }
  return lines;
}

namespace {

// One line at (x, y): the text without marks, the mnemonic underlined.
void drawLine(HDC dc, const std::string& text, int x, int y, bool noPrefix, int ascent, COLORREF colour) {
  std::string shown;
  int underlineAt = -1;
  if (noPrefix) {
    shown = text;
  } else {
    // Strips the marks and remembers where the first marked character lands: "E&xit" becomes
    // "Exit" with underlineAt 1. Later marks are removed but not underlined, matching mnemonicOf,
    // which also takes the first.
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '&' && i + 1 < text.size()) {
        ++i;
        if (text[i] != '&' && underlineAt < 0) underlineAt = static_cast<int>(shown.size());
      }
      shown += text[i];
    }
  }
  setTextColor(dc, colour);
  textOut(dc, x, y, shown.c_str(), static_cast<int>(shown.size()));
  if (underlineAt >= 0) {
    // The underline starts after the width of the text before the mnemonic and is as wide as that
    // one character.
    const int left = x + rawWidth(dc, std::string_view(shown).substr(0, static_cast<size_t>(underlineAt)));
    const int right = left + rawWidth(dc, std::string_view(shown).substr(static_cast<size_t>(underlineAt), 1));
    HBRUSH brush = createSolidBrush(colour);
    const RECT under{left, y + ascent + 1, right, y + ascent + 2};
    fillRect(dc, &under, brush);
    // Unlike the system brushes, this one was created here and must be deleted.
    deleteObject(brush);
  }
}

}  // namespace

int drawControlText(HDC dc, std::string_view text, const RECT& rect, unsigned flags, COLORREF colour, bool disabled) {
  const int width = rect.right - rect.left;
  const std::vector<std::string> lines = layOutText(dc, text, width, flags);
  TEXTMETRIC metrics;
  getTextMetrics(dc, &metrics);
  const int lineHeight = metrics.tmHeight;
  const int total = lineHeight * static_cast<int>(lines.size());
  int y = rect.top;
  // In a rectangle 40 high, two lines of 13 make 26, so y starts 7 below the top. Text taller than
  // the rectangle starts above it and is clipped at both ends.
  if (flags & kTextVCenter) y = rect.top + (rect.bottom - rect.top - total) / 2;
  // Saved so that the clip, background mode, alignment and text colour set below do not leak into
  // the caller's later drawing.
  const int saved = saveDC(dc);
  intersectClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
  setBkMode(dc, TRANSPARENT);
  setTextAlign(dc, TA_LEFT | TA_TOP);
  const bool noPrefix = (flags & kTextNoPrefix) != 0;
  for (const std::string& text : lines) {
    const int w = textWidthOf(dc, text, noPrefix);
    int x = rect.left;
    if (flags & kTextCenter) x = rect.left + (width - w) / 2;
    if (flags & kTextRight) x = rect.right - w;
    if (disabled) {
      // The light copy goes first, one pixel down and right, and the grey text covers it. The
      // transparent background mode keeps the second pass from wiping out the first.
      drawLine(dc, text, x + 1, y + 1, noPrefix, metrics.tmAscent, getSysColor(COLOR_BTNHIGHLIGHT));
      drawLine(dc, text, x, y, noPrefix, metrics.tmAscent, getSysColor(COLOR_GRAYTEXT));
    } else {
      drawLine(dc, text, x, y, noPrefix, metrics.tmAscent, colour);
    }
    y += lineHeight;
  }
  restoreDC(dc, saved);
  return total;
}

}  // namespace plat::detail
