// Layout of the styled text fields: font trials, word wrap with "...",
// balancing by narrowing, and drawing the wrapped lines.
#include <algorithm>
#include <cstring>

#include "duvo/gfx/StyledTextFields.h"
#include "duvo/gfx/xCanvas.h"
#include "duvo/gfx/xRectOps.h"
#include "duvo/media/xMixer.h"

namespace {

constexpr uint32_t kPumpLeadMs = 250;
constexpr uint32_t kWrapPumpLeadMs = 450;
constexpr int kNarrowStep = 20;
constexpr int kNarrowestWidth = 200;
// Seed for growing a bounding rectangle: the first union replaces it. A result still equal to it
// means nothing was added.
const xRect kInverted(32000, 32000, -32000, -32000);

bool isSpace(char c) { return c == ' ' || c == '\t'; }
bool isBreak(char c) { return c == '\r' || c == '\n'; }

// Ties a wrapped line to its source text so the caret can be put back. Added dots are not counted
// in chars.
struct LineSpan {
  size_t start = 0;  // index in the caret-free text
  size_t chars = 0;  // characters of it the line shows
};

// Overflow means some line had to be cut; Fatal means not even "..." fitted the width.
enum class Try { Fits, Overflow, Fatal };

}  // namespace

// Measures the font currently selected, so SetFont must come first. Example: total 20 and external
// 2 give a line height of 18 * 8 / 9 = 16; spacing 80 then makes the leading 2 + 14 - 16 = 0.
StyledTextFields::Metrics StyledTextFields::LineMetrics(xCanvas* canvas, const TextField& f) const {
  int16_t ascent = 0, descent = 0, external = 0;
  const int total = canvas->GetTextMetrics(&ascent, &descent, &external);
  Metrics m;
  m.lineHeight = (total - external) * 8 / 9;
  m.ascent = ascent * 8 / 9;
  m.descent = descent * 8 / 9;
  m.leading = external;
  if (f.spacing != 0) m.leading += m.lineHeight * (f.spacing + 10) / 100 - m.lineHeight;
  return m;
}

int16_t StyledTextFields::Layout(int16_t i, xCanvas* canvas, const xRect* rect, bool italic) {
  TextField* f = FieldAt(i);
  if (!f || f->text.empty()) return 0;
  const int16_t style = italic ? 2 : 0;
  // Only width and height are compared, because DrawLines places the lines relative to its own
  // rectangle. A field that merely moved is not wrapped again.
  if (f->wrapped && f->wrappedItalic == italic && RectW(f->cachedRect) == RectW(*rect) &&
      RectH(f->cachedRect) == RectH(*rect)) {
    // DrawLines measures with the selected font, so it must be set even when the lines are reused.
    canvas->SetFont(f->family, f->sizeInUse, style);
    return 1;
  }
  f->redraw = 1;
  // The first size whose text fits wins. If none does, the cut lines of the last size tried
  // remain.
  for (int s = 0; s < 4 && f->sizes[s] != 0; ++s) {
    f->sizeInUse = f->sizes[s];
    xMixerIdle(kPumpLeadMs);
    canvas->SetFont(f->family, f->sizeInUse, style);
    if (WrapText(i, canvas, rect)) {
      f->cachedRect = *rect;
      canvas->SetFont(f->family, f->sizeInUse, style);
      break;
    }
  }
  // Lines laid out for another rectangle, or the last size's cut lines, are
  // kept until the next layout; whether they were italic decides their reuse.
  f->wrapped = !f->lines.empty();
  f->wrappedItalic = italic;
  return f->textBounds.IsEmpty() ? 0 : 1;
}

bool StyledTextFields::WrapText(int16_t i, xCanvas* canvas, const xRect* given) {
  TextField& f = fields_[static_cast<size_t>(i)];
  const Metrics m = LineMetrics(canvas, f);
  xMixerIdle(kWrapPumpLeadMs);

  std::string plain;
  plain.reserve(f.text.size());
  // The caret is taken out so that it affects neither widths nor breaks. Only the first one
  // counts: "ab", caret, "cd" gives position 2 in "abcd".
  size_t caretAt = std::string::npos;
  for (char c : f.text) {
    if (c == kCaretMark) {
      if (caretAt == std::string::npos) caretAt = plain.size();
      continue;
    }
    plain += isSpace(c) ? ' ' : c;
  }

  // Tests the right edge only, measuring from the left edge whatever the alignment; the height is
  // checked line by line below.
  auto fits = [&](const std::string& line, int baseline, const xRect& r) {
    xRect tb;
    canvas->TextBounds(&tb, r.left, static_cast<int16_t>(baseline), line.c_str());
    return tb.right <= r.right;
  };

  std::vector<LineSpan> spans;
  // One try at the rectangle r.
  auto wrapOnce = [&](const xRect& r) -> Try {
    f.lines.clear();
    spans.clear();
    f.textBounds = kInverted;
    bool overflow = false;
    size_t used = 0;
    size_t pos = 0;
    int y = r.top;
    bool softWrap = false;
    while (pos < plain.size()) {
      const int made = static_cast<int>(f.lines.size());
      if (f.maxLines && made >= f.maxLines) break;
      if (r.bottom < y + m.lineHeight) break;
      y += m.lineHeight + m.leading;
      const int baseline = y - m.descent;
      // Whether another line may come after this one. The last permitted line cannot wrap, so
      // excess text there is cut instead.
      const bool canFollow = (!f.maxLines || made + 1 < f.maxLines) && !(r.bottom < y + m.lineHeight);
      // Spaces at a wrapped break are swallowed, while those after a line break in the text are
      // kept as indentation.
      if (softWrap)
        while (pos < plain.size() && plain[pos] == ' ') ++pos;
      softWrap = false;
      WrappedLine line;
      LineSpan span{pos, 0};
      bool lineOverflow = false;
      bool roomEnded = false;
      while (pos < plain.size()) {
        const char c = plain[pos];
        if (isBreak(c)) {
          ++pos;
          // A CR LF pair in either order is one break; two equal characters are two breaks and
          // leave an empty line.
          if (pos < plain.size() && isBreak(plain[pos]) && plain[pos] != c) ++pos;
          break;
        }
        size_t w = pos;
        while (w < plain.size() && plain[w] == ' ') ++w;
        const size_t wordStart = w;
        while (w < plain.size() && plain[w] != ' ' && !isBreak(plain[w])) ++w;
        std::string trial = line.text + plain.substr(pos, w - pos);
        if (used + trial.size() + 2 > static_cast<size_t>(f.wrapRoom)) {
          roomEnded = true;
          break;
        }
        // Trailing spaces without a word are accepted unmeasured and do not count as a word.
        if (wordStart == w || fits(trial, baseline, r)) {
          line.text = std::move(trial);
          if (wordStart != w) ++line.words;
          pos = w;
          continue;
        }
        // A word that is too wide moves down only if this line already has one. Alone on its line
        // it would be no narrower on the next, so it is cut below.
        if (canFollow && line.words > 0) {
          softWrap = true;
          break;
        }
        line.text = std::move(trial);
        ++line.words;
        pos = w;
        lineOverflow = true;
        break;
      }
      span.chars = line.text.size();
      if (lineOverflow) {
        overflow = true;
        bool cut = false;
        // Alignment 5 first tries to end one character after a space, without dots: "Jane Doe"
        // becomes "Jane D". If no such prefix fits, the dots are used.
        if (f.alignment == 5) {
          for (size_t n = line.text.size(); n >= 3 && !cut; --n) {
            if (line.text[n - 2] != ' ') continue;
            std::string shorter = line.text.substr(0, n);
            if (fits(shorter, baseline, r)) {
              line.text = std::move(shorter);
              span.chars = n;
              cut = true;
            }
          }
        }
        if (!cut) {
          std::string base = line.text;
          // Drops one character at a time until the rest fits together with the dots.
          for (;;) {
            std::string dotted = base + "...";
            if (fits(dotted, baseline, r)) {
              line.text = std::move(dotted);
              span.chars = base.size();
              break;
            }
            if (base.empty()) return Try::Fatal;
            base.pop_back();
          }
        }
      }
      xRect tb;
      canvas->TextBounds(&tb, r.left, static_cast<int16_t>(baseline), line.text.c_str());
      RectUnionWith(&f.textBounds, tb);
      used += line.text.size() + 1;
      f.lines.push_back(std::move(line));
      spans.push_back(span);
      if (roomEnded) break;
    }
    return overflow ? Try::Overflow : Try::Fits;
  };

  // Counts the narrowed tries left; -1 marks the final pass at the full width, whose result is
  // accepted as it is.
  int tries = 3;
  xRect r = *given;
  bool success = true;
  for (int guard = 0; guard < 16; ++guard) {
    const Try t = wrapOnce(r);
    const bool narrowed = !(r == *given);
    if (t == Try::Fatal || (t == Try::Overflow && narrowed && tries >= 0)) {
      // A narrower try must never cut a text that fits the given width.
      f.lines.clear();
      f.textBounds = xRect();
      // Failing at the full width means this font size is hopeless, so Layout goes on to the next
      // one.
      if (t == Try::Fatal && tries == 3) return false;
      r = *given;
      tries = -1;
      continue;
    }
    success = t == Try::Fits;
    // The rectangle is too low for even one line, which also sends Layout to a smaller size.
    if (!plain.empty() && f.lines.empty()) return false;
    const size_t n = f.lines.size();
    // Balanced when the last line has at least half as many words as the one before: 3 after 6
    // passes, 2 after 6 narrows.
    if (tries < 0 || n < 2 || f.lines[n - 1].words * 2 >= f.lines[n - 2].words) break;
    RectInset(&r, kNarrowStep, 0);
    // From width 300 the tries are 260 and 220; 180 is below the limit, so a last pass returns to
    // 300. From 400 they are 360, 320 and 280.
    if (RectW(r) >= kNarrowestWidth && tries != 0) {
      --tries;
      continue;
    }
    if (tries == 3) {
      r = *given;  // no narrowing was done: this layout stands
      break;
    }
    r = *given;
    tries = -1;
  }
  if (f.textBounds == kInverted) f.textBounds = xRect();
  if (caretAt != std::string::npos) {
    for (size_t k = 0; k < spans.size(); ++k) {
      // The end is inclusive, so a caret at a wrap shows at the end of the upper line. One inside
      // text that was cut away is not shown.
      if (caretAt >= spans[k].start && caretAt <= spans[k].start + spans[k].chars) {
        f.lines[k].text.insert(caretAt - spans[k].start, 1, kCaretMark);
        break;
      }
    }
  }
  return success;
}

// Relies on a preceding Layout for the lines, their total height and the selected font.
void StyledTextFields::DrawLines(xCanvas* canvas, int16_t i, const xRect* rect) {
  TextField& f = fields_[static_cast<size_t>(i)];
  const Metrics m = LineMetrics(canvas, f);
  const int textHeight = RectH(f.textBounds);
  int baseline;
  switch (f.alignment) {
    case 3:
      baseline = rect->top + m.ascent;
      break;
    case 4:
      baseline = rect->bottom + m.ascent - textHeight;
      break;
    default:
      // Centres the block: rows 100-200, text height 40 and ascent 12 put the first baseline at
      // 150 - 20 + 12 = 142.
      baseline = RectCentreY(*rect) - (textHeight >> 1) + m.ascent;
      break;
  }
  xRect drawn = kInverted;
  for (const WrappedLine& wrapped : f.lines) {
    std::string line = wrapped.text;
    int caretWidth = -1;
    if (size_t at = line.find(kCaretMark); at != std::string::npos) {
      // Removed before measuring and drawing, so the mark never appears as a character; its place
      // is kept as the width of the text before it.
      line.erase(at, 1);
      caretWidth = canvas->TextWidth(line.substr(0, at).c_str());
    }
    const int width = canvas->TextWidth(line.c_str());
    int x;
    if (f.alignment == 0) {
      x = rect->left;
    } else if (f.alignment == 2) {
      x = rect->right - width;
    } else {
      x = RectCentreX(*rect) - width / 2;
    }
    const xPoint at(static_cast<int16_t>(x), static_cast<int16_t>(baseline));
    canvas->MoveTo(&at);
    canvas->DrawText(line.c_str());
    xRect bounds;
    canvas->TextBounds(&bounds, at.x, at.y, line.c_str());
    RectUnionWith(&drawn, bounds);
    if (caretWidth >= 0) {
      xRect caret;
      RectSet(&caret, x + caretWidth, bounds.top + 2, x + caretWidth + 1, bounds.bottom - 2);
      canvas->FillRect(&caret);
      RectUnionWith(&drawn, caret);
    }
    // The same step as in WrapText, so the drawn block matches the height measured there.
    baseline += m.lineHeight + m.leading;
    xMixerIdle(kPumpLeadMs);
  }
  // RenderIntoSlot trims its mask to this; with no lines it is an empty rectangle.
  f.drawnBounds = drawn == kInverted ? xRect() : drawn;
}
