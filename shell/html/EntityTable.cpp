/*
 * Translates entity names to single characters by scanning a constant table from the top and
 * comparing whole names. The names are distinct, so the order of the entries does not affect a
 * result. They are stored without the ampersand and semicolon, so a caller has to strip both
 * before asking.
 */
#include "html/EntityTable.h"

#include <algorithm>
#include <array>

namespace html {
namespace {

// The character is unsigned so that values above 0x7F, such as 0xC6, can be written in the
// constant table without a narrowing error.
struct Entity {
  std::string_view name;
  unsigned char character;
};

// In the system's table order; the ISO 8859-1 names give their own byte.
constexpr Entity kEntities[] = {
    {"nbsp", 0x20},
    {"AElig", 0xC6}, {"Aacute", 0xC1}, {"Acirc", 0xC2}, {"Agrave", 0xC0}, {"Aring", 0xC5},
    {"Atilde", 0xC3}, {"Auml", 0xC4}, {"Ccedil", 0xC7}, {"ETH", 0xD0}, {"Eacute", 0xC9},
    {"Ecirc", 0xCA}, {"Egrave", 0xC8}, {"Euml", 0xCB}, {"Iacute", 0xCD}, {"Icirc", 0xCE},
    {"Igrave", 0xCC}, {"Iuml", 0xCF}, {"Ntilde", 0xD1}, {"Oacute", 0xD3}, {"Ocirc", 0xD4},
    {"Ograve", 0xD2}, {"Oslash", 0xD8}, {"Otilde", 0xD5}, {"Ouml", 0xD6}, {"THORN", 0xDE},
    {"Uacute", 0xDA}, {"Ucirc", 0xDB}, {"Ugrave", 0xD9}, {"Uuml", 0xDC}, {"Yacute", 0xDD},
    {"aacute", 0xE1}, {"acirc", 0xE2}, {"aelig", 0xE6}, {"agrave", 0xE0}, {"apos", 0x27},
    {"aring", 0xE5}, {"atilde", 0xE3}, {"auml", 0xE4}, {"brvbar", 0xA6}, {"ccedil", 0xE7},
    {"cent", 0xA2}, {"copy", 0xA9}, {"deg", 0xB0}, {"dollar", '$'}, {"eacute", 0xE9},
    {"ecirc", 0xEA}, {"egrave", 0xE8}, {"emsp", 0x20}, {"ensp", 0x20}, {"equals", '='},
    {"eth", 0xF0}, {"euml", 0xEB}, {"frac12", 0xBD}, {"frac14", 0xBC}, {"frac34", 0xBE},
    {"ge", '='}, {"gt", '>'}, {"half", 0xBD}, {"hyphen", '-'}, {"iacute", 0xED},
    {"icirc", 0xEE}, {"iexcl", 0xA1}, {"igrave", 0xEC}, {"iquest", 0xBF}, {"iuml", 0xEF},
    {"laquo", 0xAB}, {"lpar", '('}, {"lsqb", '['}, {"le", '='}, {"lt", '<'},
    {"mdash", 0x97}, {"micro", 0xB5}, {"middot", 0xB7}, {"ndash", 0x96}, {"not", 0xAC},
    {"ntilde", 0xF1}, {"oacute", 0xF3}, {"ocirc", 0xF4}, {"ograve", 0xF2}, {"oslash", 0xF8},
    {"otilde", 0xF5}, {"ouml", 0xF6}, {"para", 0xB6}, {"percnt", '%'}, {"period", '.'},
    {"plus", '+'}, {"plusmn", 0xB1}, {"pound", 0xA3}, {"quest", '?'}, {"quot", '"'},
    {"raquo", 0xBB}, {"reg", 0xAE}, {"rpar", ')'}, {"rsqb", ']'}, {"sect", 0xA7},
    {"semi", ';'}, {"shy", 0xAD}, {"sup1", 0xB9}, {"sup2", 0xB2}, {"sup3", 0xB3},
    {"szlig", 0xDF}, {"thorn", 0xFE}, {"tilde", '~'}, {"trade", 0x99}, {"uacute", 0xFA},
    {"ucirc", 0xFB}, {"ugrave", 0xF9}, {"uuml", 0xFC}, {"yacute", 0xFD}, {"yen", 0xA5},
    {"yuml", 0xFF}, {"amp", '&'},
};

}  // namespace

// Case decides between entries: "Eacute" gives 0xC9 and "eacute" gives 0xE9. Where char is signed,
// such results are negative, so test for a miss with == 0, not with <= 0.
char EntityTable::Lookup(std::string_view name) {
  for (const Entity& e : kEntities)
    if (name == e.name) return static_cast<char>(e.character);
  // Zero can stand for a miss because no entry maps to it.
  return 0;
}

// Counts names, not different characters: "half" and "frac12" both give 0xBD and count twice.
size_t EntityTable::Size() { return std::size(kEntities); }

}  // namespace html
