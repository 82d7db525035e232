#pragma once
// The classic look shared by dialogs, controls and message boxes: 3-D edges,
// the button face, the dotted focus rectangle, text with mnemonics, and
// disabled text in grey over a light shadow. Everything is drawn with plain
// fills and text, so every display holds the same pixels.

#include <string>
#include <string_view>
#include <vector>

#include "plat/gdi.h"
#include "plat/text.h"

namespace plat::detail {

// Edges, outermost pair first.
enum class Edge {
  raised,   // a button: white / black outside, light / grey inside
  pressed,  // a button held down: black outside, grey inside
  sunken,   // an edit field or list: grey / white outside, black / light inside
  etched,   // a group box: a grey line with a white one beside it
  thin,     // a progress bar or status field: grey / white, one pixel
};
// Draws the edge inside rect and returns the rectangle it leaves inside.
RECT drawEdge(HDC dc, const RECT& rect, Edge edge);
void fillSysColor(HDC dc, const RECT& rect, int colourIndex);
// A rectangle of alternate black pixels just inside rect.
void drawFocusRect(HDC dc, const RECT& rect);

enum TextFlags : unsigned {
  kTextLeft = 0,
  kTextCenter = 1,
  kTextRight = 2,
  kTextVCenter = 4,
  kTextWrap = 8,       // break at blanks to fit the width, and at line ends
  kTextNoPrefix = 16,  // "&" is shown as it stands
  kTextEndEllipsis = 32,
};
// Lines of text as drawn in width pixels (one when not wrapping).
std::vector<std::string> layOutText(HDC dc, std::string_view text, int width, unsigned flags);
// Draws the text inside rect with the font selected into dc: "&x" underlines
// x (unless kTextNoPrefix; "&&" shows one "&"), disabled text is grey over a
// white shadow. Clipped to rect. Returns the height drawn.
int drawControlText(HDC dc, std::string_view text, const RECT& rect, unsigned flags, COLORREF colour, bool disabled);
// Width of a text without its mnemonic marks.
int textWidthOf(HDC dc, std::string_view text, bool noPrefix);
// The text with "&" marks removed ("&&" gives "&").
std::string withoutMnemonics(std::string_view text);
// The mnemonic character of a text (upper case), or 0.
char mnemonicOf(std::string_view text);
int lineHeightOf(HDC dc);

}  // namespace plat::detail
