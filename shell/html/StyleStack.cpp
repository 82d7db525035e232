/*
 * Keeps the nested styles of the page being parsed, with the last record's style in force. Records
 * can be removed from the middle, so PopStyle rebuilds the later ones by replaying their flagged
 * properties over the style before the gap.
 */
#include "html/StyleStack.h"

#include <iterator>

namespace html {
namespace {

void TakeFlagged(StyleProperties& running, const StyleProperties& own, uint8_t flags) {
  if (flags & kStyleColor) running.color = own.color;
  if (flags & kStyleBackground) running.background = own.background;
  if (flags & kStyleFace) running.face = own.face;
  if (flags & kStyleHeight) running.height = own.height;
  if (flags & kStyleBold) running.bold = own.bold;
  if (flags & kStyleUnderline) running.underline = own.underline;
  if (flags & kStyleItalic) running.italic = own.italic;
  if (flags & kStyleStrikeout) running.strikeout = own.strikeout;
}

}  // namespace

StyleStack::Position StyleStack::PushStyle(const StyleRecord& record) {
  records_.push_back(record);
  return std::prev(records_.end());
}

TextStyle* StyleStack::Current() const { return records_.empty() ? nullptr : records_.back().style; }

TextStyle* StyleStack::PopStyle(Position position) {
  if (records_.size() <= 1) return Current();
  if (position == records_.begin()) {
    // The first record has no record before it to recompute from: it goes,
    // and the next one, which carries its own full properties or not, stays.
    records_.erase(position);
    return Current();
  }
  Position before = std::prev(position);
  Position next = records_.erase(position);
  // With a plain black base, then a bold record, then a red one, removing the bold record starts
  // again from plain black and gives the last record plain red.
  StyleProperties running = before->style->GetEffectiveProperties();
  for (Position it = next; it != records_.end(); ++it) {
    TakeFlagged(running, it->style->GetEffectiveProperties(), it->flags);
    it->style = styles_.Get(running);
    // Read back from the style because Get may return a substituted face or the fallback style,
    // and later records build on what is really in force.
    running = it->style->GetEffectiveProperties();
  }
  return Current();
}

}  // namespace html
