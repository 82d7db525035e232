// The entity and colour tables.
#include <gtest/gtest.h>

#include "html/ColorTable.h"
#include "html/EntityTable.h"

namespace html {
namespace {

// A result of 0 means the name is unknown, as for "Amp", "euro" and the empty name. Some names
// share a plain substitute: "ge" and "le" both give an equals sign.
TEST(HtmlEntityTableTest, NamesAreCaseSensitiveAndMapToWindows1252) {
  EXPECT_EQ(EntityTable::Size(), 113u);
  struct Case {
    const char* name;
    unsigned char character;
  } cases[] = {
      {"nbsp", ' '},   {"emsp", ' '},   {"AElig", 0xC6}, {"aelig", 0xE6}, {"Eacute", 0xC9}, {"eacute", 0xE9},
      {"amp", '&'},    {"Amp", 0},      {"lt", '<'},     {"gt", '>'},     {"quot", '"'},    {"apos", '\''},
      {"ge", '='},     {"le", '='},     {"ndash", 0x96}, {"mdash", 0x97}, {"trade", 0x99},  {"half", 0xBD},
      {"frac12", 0xBD}, {"yuml", 0xFF}, {"lsqb", '['},   {"hyphen", '-'}, {"euro", 0},      {"", 0},
  };
  // Both sides are compared as unsigned because plain char may be signed, and 0xC6 would then read
  // as a negative number.
  for (const Case& c : cases)
    EXPECT_EQ(static_cast<unsigned char>(EntityTable::Lookup(c.name)), c.character) << c.name;
}

// Good values carry 0x02 in the top byte and blue in the next one, so "#0000FF" is 0x02FF0000,
// while unusable values give 0. "#12345G" stops after five digits, which are read as 0x012345.
TEST(HtmlColorTableTest, ParsesHashHexNamesAndBareHex) {
  EXPECT_EQ(ColorTable::Size(), 140u);
  const COLORREF red = PaletteRGB(255, 0, 0);
  struct Case {
    const char* value;
    COLORREF color;
  } cases[] = {
      {"#FF0000", red},
      {"ff0000", red},
      {"Red", red},
      {"RED", red},
      {"#F00", 0},
      {"blueviolet", PaletteRGB(0x8A, 0x2B, 0xE2)},
      {"lightgrey", PaletteRGB(0xD3, 0xD3, 0xD3)},
      {"lightgray", 0},
      {"grey", 0},
      {"gray", PaletteRGB(0x80, 0x80, 0x80)},
      {"", 0},
      {"#12345G", PaletteRGB(0x01, 0x23, 0x45)},  // reading stops at the first non-digit
      {"#0000FF", 0x02FF0000},
      {"nosuchcolour", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ColorTable::Parse(c.value), c.color) << c.value;
}

}  // namespace
}  // namespace html
