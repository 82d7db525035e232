/*
 * Turns the text lines of shape, font and text blocks into the tables that describe them. Split
 * cuts each line into plain words and key=value options; the fill, line and path parsers read what
 * they need from those, with Parts and Numbers cutting up the lists inside a value. Parsing stops
 * at the first bad line: the helper sets `error` and returns false, and its caller passes that on,
 * so a table may be partly filled after a failure. `error` must be empty on entry, because
 * BoundsOption uses an empty one to mean "not given".
 */
#include "tools/swf/swf_shape_description.h"

#include <cstdlib>
#include <map>
#include <sstream>

namespace swf {
namespace {

// One line taken apart. args[0] is the command word. Options stay a list rather than a map because
// ParsePath needs repeated keys, in the order written.
struct Words {
  std::vector<std::string> args;
  std::vector<std::pair<std::string, std::string>> options;  // in order
  bool HasWord(const std::string& word) const {
    for (const auto& a : args)
      if (a == word) return true;
    return false;
  }
  bool Has(const std::string& key) const {
    for (const auto& o : options)
      if (o.first == key) return true;
    return false;
  }
  // Returns the first match. A missing key and an empty value both give "", so callers that must
  // tell them apart ask Has first.
  std::string Get(const std::string& key) const {
    for (const auto& o : options)
      if (o.first == key) return o.second;
    return {};
  }
};

// Whitespace alone separates tokens and there is no quoting, so a value cannot contain a space.
Words Split(const std::string& line) {
  Words w;
  std::stringstream in(line);
  std::string token;
  while (in >> token) {
    size_t eq = token.find('=');
    // The first '=' splits, so "a=b=c" is key "a" with value "b=c". A token that starts with '='
    // has no key and stays a plain word.
    if (eq != std::string::npos && eq > 0) w.options.emplace_back(token.substr(0, eq), token.substr(eq + 1));
    else w.args.push_back(token);
  }
  return w;
}

// An empty piece in the middle is kept but one at the end is not: "1,,2" gives three parts, "1,2,"
// gives two and "" gives none. The size checks in the callers count parts this way.
std::vector<std::string> Parts(const std::string& s, char separator) {
  std::vector<std::string> out;
  std::stringstream in(s);
  std::string part;
  while (std::getline(in, part, separator)) out.push_back(part);
  return out;
}

// Base 0 lets a number be decimal, 0x hexadecimal or, with a leading 0, octal: "010" is 8. How
// many numbers there must be is left to the caller.
std::vector<long> Numbers(const std::string& s) {
  std::vector<long> out;
  for (const auto& p : Parts(s, ',')) out.push_back(std::strtol(p.c_str(), nullptr, 0));
  return out;
}

// RRGGBB or RRGGBBAA as 0xRRGGBBAA.
bool Colour(const std::string& s, uint32_t& rgba) {
  if (s.size() != 6 && s.size() != 8) return false;
  char* end = nullptr;
  uint32_t v = static_cast<uint32_t>(std::strtoul(s.c_str(), &end, 16));
  if (*end) return false;
  // Six digits get an opaque alpha: "FF8000" reads as 0x00FF8000 and becomes 0xFF8000FF. Eight
  // digits already have the right layout. On failure `rgba` keeps its old value.
  rgba = s.size() == 6 ? (v << 8) | 0xFF : v;
  return true;
}

// To 16.16 fixed point, rounded to nearest. The cast cuts towards zero, so the half must carry the
// sign of v: 1.5 gives 98304 and -0.25 gives -16384.
int32_t ToFixed(double v) { return static_cast<int32_t>(v * 65536.0 + (v < 0 ? -0.5 : 0.5)); }

// matrix=SX,SY,R0,R1,TX,TY (scale and rotate terms as reals) or box=X0,Y0,X1,Y1.
bool MatrixOption(const Words& w, const std::string& matrixKey, const std::string& boxKey, Matrix& m, std::string& error) {
  // The box wins if both keys are given. With neither, `m` is left as it was and the result is
  // still true; ParseFill relies on this for its end matrix.
  if (w.Has(boxKey)) {
    auto v = Numbers(w.Get(boxKey));
    if (v.size() != 4) return error = boxKey + " needs X0,Y0,X1,Y1", false;
    m = GradientBox(static_cast<int32_t>(v[0]), static_cast<int32_t>(v[1]), static_cast<int32_t>(v[2]), static_cast<int32_t>(v[3]));
  } else if (w.Has(matrixKey)) {
    auto p = Parts(w.Get(matrixKey), ',');
    if (p.size() != 6) return error = matrixKey + " needs SX,SY,R0,R1,TX,TY", false;
    double v[4];
    for (int i = 0; i < 4; ++i) v[i] = std::strtod(p[i].c_str(), nullptr);
    // Scale is flagged even for 1,1, while rotation is flagged only if one of its terms is
    // non-zero. The first four terms are reals made fixed point; the two translations are plain
    // integers.
    m.hasScale = true;
    m.scaleX = ToFixed(v[0]);
    m.scaleY = ToFixed(v[1]);
    m.hasRotate = v[2] != 0 || v[3] != 0;
    m.rotate0 = ToFixed(v[2]);
    m.rotate1 = ToFixed(v[3]);
    m.translateX = static_cast<int32_t>(std::strtol(p[4].c_str(), nullptr, 0));
    m.translateY = static_cast<int32_t>(std::strtol(p[5].c_str(), nullptr, 0));
  }
  return true;
}

// RATIO:RRGGBB[AA] words from `from` on, up to the word "end" (returned in *next).
bool Stops(const std::vector<std::string>& args, size_t from, std::vector<GradientStop>& stops, size_t* next,
           std::string& error) {
  // Stops are appended in the order written. Without an "end" word the loop runs to the last
  // argument, and *next is then args.size(), which is how ParseFill notices that the word is
  // missing.
  size_t i = from;
  for (; i < args.size() && args[i] != "end"; ++i) {
    auto p = Parts(args[i], ':');
    GradientStop s;
    if (p.size() != 2 || !Colour(p[1], s.rgba)) return error = "bad gradient stop '" + args[i] + "'", false;
    // A ratio is one byte, 0 to 255: "128:FF0000" gives ratio 128 and colour 0xFF0000FF.
    s.ratio = static_cast<uint8_t>(std::strtol(p[0].c_str(), nullptr, 0));
    stops.push_back(s);
  }
  if (next) *next = i;
  return true;
}

// args[0] is "fill", args[1] the kind, and the kind's own words start at args[2]. The end colour
// and end matrix are set for plain shapes too, as copies of the start.
bool ParseFill(const Words& w, bool morph, FillStyle& f, std::string& error) {
  if (w.args.size() < 2) return error = "fill needs a kind", false;
  const std::string& kind = w.args[1];
  if (kind == "solid") {
    f.kind = FillStyle::Solid;
    if (w.args.size() < 3 || !Colour(w.args[2], f.rgba)) return error = "fill solid needs a colour", false;
    f.endRgba = f.rgba;
    if (morph && (w.args.size() < 4 || !Colour(w.args[3], f.endRgba))) return error = "morph fill needs an end colour", false;
    return true;
  }
  if (kind == "linear" || kind == "radial") {
    f.kind = kind == "linear" ? FillStyle::Linear : FillStyle::Radial;
    size_t next = 0;
    if (!Stops(w.args, 2, f.stops, &next, error)) return false;
    if (morph) {
      // In "fill linear 0:FF0000 255:0000FF end 0:00FF00 255:FFFFFF" the word "end" is args[4], so
      // next is 4 and the end stops are read from args[5].
      if (next >= w.args.size()) return error = "morph gradient needs 'end' and its stops", false;
      if (!Stops(w.args, next + 1, f.endStops, nullptr, error)) return false;
    }
    if (!MatrixOption(w, "matrix", "box", f.matrix, error)) return false;
    // The copy must come before the call: if neither endmatrix nor endbox is given, MatrixOption
    // leaves it alone and the end equals the start.
    f.endMatrix = f.matrix;
    return MatrixOption(w, "endmatrix", "endbox", f.endMatrix, error);
  }
  if (kind == "bitmap") {
    f.kind = FillStyle::Bitmap;
    if (w.args.size() < 3) return error = "fill bitmap needs an id", false;
    f.bitmapId = static_cast<uint16_t>(std::strtol(w.args[2].c_str(), nullptr, 0));
    // The word may stand anywhere on the line, as it is searched for and not read by position.
    f.clipped = w.HasWord("clipped");
    if (!MatrixOption(w, "matrix", "box", f.matrix, error)) return false;
    f.endMatrix = f.matrix;
    return MatrixOption(w, "endmatrix", "endbox", f.endMatrix, error);
  }
  return error = "unknown fill kind '" + kind + "'", false;
}

bool ParseLine(const Words& w, bool morph, LineStyle& l, std::string& error) {
  // A plain line is "line WIDTH COLOUR"; a morph line is "line WIDTH ENDWIDTH COLOUR ENDCOLOUR",
  // which moves the colour from args[2] to args[3]. The size check below therefore also covers the
  // read of args[2] as the end width.
  size_t colour = morph ? 3 : 2;
  if (w.args.size() < colour + 1) return error = "line needs a width and a colour", false;
  l.width = static_cast<uint16_t>(std::strtol(w.args[1].c_str(), nullptr, 0));
  l.endWidth = morph ? static_cast<uint16_t>(std::strtol(w.args[2].c_str(), nullptr, 0)) : l.width;
  if (!Colour(w.args[colour], l.rgba)) return error = "bad line colour", false;
  l.endRgba = l.rgba;
  if (morph && (w.args.size() < colour + 2 || !Colour(w.args[colour + 1], l.endRgba))) return error = "morph line needs an end colour", false;
  return true;
}

// Options are taken from left to right, so "to" and "curve" add edges in drawing order, while a
// repeated f0, f1, ln or move replaces the earlier one. "move=0,0 to=100,0 curve=150,0,150,50"
// gives a start point and two edges.
bool ParsePath(const Words& w, ShapePath& p, std::string& error) {
  for (const auto& [key, value] : w.options) {
    auto v = Numbers(value);
    if (key == "f0") p.fill0 = static_cast<int>(v.at(0));
    else if (key == "f1") p.fill1 = static_cast<int>(v.at(0));
    else if (key == "ln") p.line = static_cast<int>(v.at(0));
    else if (key == "move") {
      if (v.size() != 2) return error = "move needs X,Y", false;
      p.hasMove = true;
      p.moveX = static_cast<int32_t>(v[0]);
      p.moveY = static_cast<int32_t>(v[1]);
    } else if (key == "to") {
      if (v.size() != 2) return error = "to needs X,Y", false;
      // The first member tells a curve from a straight edge; a straight edge has zeros for its
      // control point.
      p.edges.push_back({false, 0, 0, static_cast<int32_t>(v[0]), static_cast<int32_t>(v[1])});
    } else if (key == "curve") {
      if (v.size() != 4) return error = "curve needs CX,CY,X,Y", false;
      p.edges.push_back({true, static_cast<int32_t>(v[0]), static_cast<int32_t>(v[1]), static_cast<int32_t>(v[2]),
                         static_cast<int32_t>(v[3])});
    } else {
      return error = "unknown path item '" + key + "'", false;
    }
  }
  return true;
}

// False has two meanings: the key is absent (`error` untouched) or its value is bad (`error` set).
// Callers look at `error` to tell them apart.
bool BoundsOption(const Words& w, const std::string& key, int32_t b[4], std::string& error) {
  if (!w.Has(key)) return false;
  auto v = Numbers(w.Get(key));
  if (v.size() != 4) {
    error = key + " needs XMIN,XMAX,YMIN,YMAX";
    return false;
  }
  // The order is XMIN,XMAX,YMIN,YMAX, unlike the X0,Y0,X1,Y1 of a box option.
  for (int i = 0; i < 4; ++i) b[i] = static_cast<int32_t>(v[i]);
  return true;
}

// The id is the second word of the header, or 0 if there is none.
uint16_t Id(const Words& w) { return static_cast<uint16_t>(w.args.size() > 1 ? std::strtol(w.args[1].c_str(), nullptr, 0) : 0); }

}  // namespace

bool ParseShapeBlock(const std::string& header, const std::vector<std::string>& body, ShapeTable& shape, std::string& error) {
  Words h = Split(header);
  shape.id = Id(h);
  shape.morph = h.args[0] == "definemorph";
  // A morph is fixed at version 3 whatever the header says; other shapes take v=N, or 1 without
  // it.
  shape.version = shape.morph ? 3 : static_cast<int>(std::strtol(h.Has("v") ? h.Get("v").c_str() : "1", nullptr, 0));
  ShapePath* pendingStyles = nullptr;  // a "newstyles" path collecting its arrays
  for (const std::string& line : body) {
    Words w = Split(line);
    if (w.args.empty()) continue;
    const std::string& c = w.args[0];
    if (c == "fill" || c == "line") {
      bool morph = shape.morph;
      if (c == "fill") {
        FillStyle f;
        if (!ParseFill(w, morph, f, error)) return false;
        (pendingStyles ? pendingStyles->fills : shape.fills).push_back(f);
      } else {
        LineStyle l;
        if (!ParseLine(w, morph, l, error)) return false;
        (pendingStyles ? pendingStyles->lines : shape.lines).push_back(l);
      }
    } else if (c == "newstyles") {
      // The placeholder path goes in at once so that the fill and line lines that follow have
      // somewhere to collect. A push_back may move the elements of shape.paths, so the pointer is
      // taken after it.
      shape.paths.push_back(ShapePath{});
      pendingStyles = &shape.paths.back();
      pendingStyles->newStyles = true;
    } else if (c == "path" || c == "endpath") {
      ShapePath p;
      if (!ParsePath(w, p, error)) return false;
      // End paths go to a list of their own and leave a waiting "newstyles" placeholder as it is.
      if (c == "endpath") {
        shape.endPaths.push_back(p);
      } else if (pendingStyles && pendingStyles->edges.empty() && !pendingStyles->hasMove && pendingStyles->fill0 < 0 &&
                 pendingStyles->fill1 < 0 && pendingStyles->line < 0) {
        // The path right after "newstyles" carries the new arrays.
        p.newStyles = true;
        // The arrays must be moved out of the placeholder before the path overwrites it, or they
        // would be lost. "newstyles", one fill and one path thus make a single entry in
        // shape.paths.
        p.fills = std::move(pendingStyles->fills);
        p.lines = std::move(pendingStyles->lines);
        *pendingStyles = std::move(p);
        // From here on, fill and line lines go to the shape's own arrays again.
        pendingStyles = nullptr;
      } else {
        shape.paths.push_back(p);
      }
    } else {
      error = "unknown shape line '" + c + "'";
      return false;
    }
  }
  // Bounds from the header must be stored after this call, so that explicit values have the last
  // word.
  shape.ComputeBounds();
  if (!BoundsOption(h, "bounds", shape.bounds, error) && !error.empty()) return false;
  if (!BoundsOption(h, "endbounds", shape.endBounds, error) && !error.empty()) return false;
  return true;
}

// A "glyph" line opens an empty glyph and each "path" line adds to the newest one, so a glyph
// without paths is allowed but a path before the first glyph is an error.
bool ParseFontBlock(const std::string& header, const std::vector<std::string>& body, FontTable& font, std::string& error) {
  Words h = Split(header);
  font.id = Id(h);
  font.version2 = h.HasWord("v2");
  for (const std::string& line : body) {
    Words w = Split(line);
    if (w.args.empty()) continue;
    if (w.args[0] == "glyph") {
      font.glyphs.emplace_back();
    } else if (w.args[0] == "path") {
      if (font.glyphs.empty()) return error = "path before glyph", false;
      ShapePath p;
      if (!ParsePath(w, p, error)) return false;
      font.glyphs.back().push_back(p);
    } else {
      return error = "unknown font line '" + w.args[0] + "'", false;
    }
  }
  return true;
}

bool ParseTextBlock(const std::string& header, const std::vector<std::string>& body, TextTable& text, std::string& error) {
  Words h = Split(header);
  text.id = Id(h);
  text.version2 = h.HasWord("v2");
  // Bounds are required here, unlike in a shape block. A bad value already has its message, so one
  // is added only when the key is absent.
  if (!BoundsOption(h, "bounds", text.bounds, error)) return error.empty() ? (error = "text needs bounds=", false) : false;
  if (!MatrixOption(h, "matrix", "box", text.matrix, error)) return false;
  for (const std::string& line : body) {
    Words w = Split(line);
    if (w.args.empty()) continue;
    if (w.args[0] != "record") return error = "unknown text line '" + w.args[0] + "'", false;
    TextRecordSpec r;
    for (const auto& [key, value] : w.options) {
      if (key == "font") r.font = static_cast<int>(std::strtol(value.c_str(), nullptr, 0));
      else if (key == "height") r.height = static_cast<uint16_t>(std::strtol(value.c_str(), nullptr, 0));
      else if (key == "color") {
        r.hasColor = true;
        if (!Colour(value, r.rgba)) return error = "bad text colour", false;
      } else if (key == "x") {
        // The flag keeps a given x=0 apart from no x at all; y and color have flags for the same
        // reason.
        r.hasX = true;
        r.x = static_cast<int16_t>(std::strtol(value.c_str(), nullptr, 0));
      } else if (key == "y") {
        r.hasY = true;
        r.y = static_cast<int16_t>(std::strtol(value.c_str(), nullptr, 0));
      } else if (key == "glyphs") {
        for (const auto& g : Parts(value, ',')) {
          auto p = Parts(g, ':');
          if (p.size() != 2) return error = "glyphs need INDEX:ADVANCE", false;
          // "3:120,7:95" gives the pairs (3, 120) and (7, 95). The index is unsigned, but an
          // advance may be negative.
          r.glyphs.emplace_back(static_cast<uint32_t>(std::strtoul(p[0].c_str(), nullptr, 0)),
                                static_cast<int32_t>(std::strtol(p[1].c_str(), nullptr, 0)));
        }
      } else {
        return error = "unknown text record item '" + key + "'", false;
      }
    }
    text.records.push_back(r);
  }
  return true;
}

}  // namespace swf
