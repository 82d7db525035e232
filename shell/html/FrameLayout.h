#pragma once
// HTMLDisplay::LayoutFrameSet: a frameset page divides its window among its
// frames. A frameset with rows is divided top to bottom, otherwise left to
// right by its cols; entries of 0 ("*") share what the others leave; the
// last child takes the rest. Each child display gets its rectangle through
// Display::SetRect (inclusive right and bottom); nested framesets divide
// theirs the same way.
//
// Mended: no child ever gets a negative size. When the entries add up to
// more than there is, the last child (and any child past the end) gets an
// empty rectangle instead of an inverted one.

#include "html/FrameSet.h"
#include "html/HtmlTypes.h"

namespace html {

void LayoutFrameSet(FrameSet& frameSet, const RECT& rectangle);

}  // namespace html
