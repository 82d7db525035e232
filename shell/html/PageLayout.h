#pragma once
// HTMLDisplay::Layout for a page that is not a frameset: the document's flat
// element list becomes positioned screen elements for one layout width.
// Lines are filled left to right and broken at blanks; images sit on the
// lines or float at the left and right edge; each line is aligned; lines
// stack from the top margin down. The document elements are not touched.
//
// Departures from the layout rules as first written, each a mend:
// - a floating image that no later line start places (the page's last
//   elements) is placed after the last line;
// - the document height covers the floating images, not only the lines;
// - float indents are kept as row ranges, not one entry per pixel row;
// - a text piece is drawn whole (not cut to its first 255 characters), so
//   what is drawn is what was measured.

#include <vector>

#include "html/ScreenElementList.h"

namespace html {

class DocumentElement;
class HTMLDocument;

struct PageExtent {
  int width = 0;   // the widest line
  int height = 0;  // below the last line and every floating image
};

// Lays `document` out at `layoutWidth` into `screen` (cleared first).
PageExtent LayoutPage(const HTMLDocument& document, int layoutWidth, ScreenElementList& screen);

}  // namespace html
