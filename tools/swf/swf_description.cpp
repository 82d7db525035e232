/*
 * Compiles a line-based description into the bytes of a movie and also records in a
 * MovieDescription what the text means. The main loop splits each line into words and options and
 * appends tags to the top of a stack of tag streams: a sprite pushes a stream, and its end folds
 * that stream into the one below. Shapes, fonts and texts written as blocks are collected first
 * and given to their own parsers. Characters and placements are recorded only outside sprites. The
 * movie is built from the bottom stream after the last line.
 */
#include "tools/swf/swf_description.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>

#include "tools/swf/swf_action_writer.h"
#include "tools/swf/swf_shape_description.h"
#include "tools/swf/swf_tag_stream.h"
#include "tools/swf/swf_tone.h"

namespace swf {
namespace {

// One line without its command word. A key given twice keeps its last value in options, while
// repeated holds both.
struct Line {
  std::vector<std::string> args;
  std::map<std::string, std::string> options;
  std::vector<std::string> repeated;  // every key=value in order, for repeated keys
};

// Quotes are removed and may open in the middle of a token, so name="big ball" becomes the single
// token name=big ball. An empty pair of quotes gives an empty token, and a quote left open runs to
// the end of the text.
std::vector<std::string> Tokens(const std::string& text) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i >= text.size()) break;
    std::string token;
    bool quoted = false;
    while (i < text.size() && (quoted || (text[i] != ' ' && text[i] != '\t'))) {
      if (text[i] == '"') quoted = !quoted;
      else token += text[i];
      ++i;
    }
    out.push_back(token);
  }
  return out;
}

// The first equals sign splits key from value, so a=b=c has the value b=c. A token that starts
// with an equals sign stays positional. Quotes are already gone here, so quoted text with an
// equals sign inside counts as an option too.
Line Split(const std::vector<std::string>& tokens) {
  Line line;
  for (const auto& t : tokens) {
    size_t eq = t.find('=');
    if (eq != std::string::npos && eq > 0) {
      line.options[t.substr(0, eq)] = t.substr(eq + 1);
      line.repeated.push_back(t);
    } else {
      line.args.push_back(t);
    }
  }
  return line;
}

// Base 0 accepts 0x10 as 16 and reads 010 as octal 8; text that is no number gives 0.
long Number(const std::string& s) { return std::strtol(s.c_str(), nullptr, 0); }

// An empty string gives an empty list, which callers use to detect missing values; an empty part
// between commas gives 0.
std::vector<long> Numbers(const std::string& s) {
  std::vector<long> out;
  std::stringstream in(s);
  std::string part;
  while (std::getline(in, part, ',')) out.push_back(Number(part));
  return out;
}

std::vector<double> Reals(const std::string& s) {
  std::vector<double> out;
  std::stringstream in(s);
  std::string part;
  while (std::getline(in, part, ',')) out.push_back(std::strtod(part.c_str(), nullptr));
  return out;
}

// Reads two digits at a time and drops an odd last one: 0A1F3 gives 0A 1F.
std::vector<uint8_t> Hex(const std::string& s) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < s.size(); i += 2) out.push_back(static_cast<uint8_t>(std::strtol(s.substr(i, 2).c_str(), nullptr, 16)));
  return out;
}

// To 16.16 fixed point. The cast cuts toward zero, so half a unit is added away from zero first to
// round: 1.5 gives 98304 and -0.5 gives -32768.
int32_t ToFixed(double v) { return static_cast<int32_t>(v * 65536.0 + (v < 0 ? -0.5 : 0.5)); }

// Turns actions separated by semicolons into a finished list. The text is cut at semicolons before
// quotes are looked at, so a quoted string cannot contain one. out is set only when every action
// is known.
bool ParseActions(const std::string& text, std::vector<uint8_t>& out, std::string& error) {
  ActionWriter w;
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, ';')) {
    auto t = Tokens(part);
    // Lets empty parts pass, such as the one between two semicolons.
    if (t.empty()) continue;
    const std::string& a = t[0];
    // A missing operand reads as an empty string, which Number turns into 0 and Hex into no bytes.
    auto arg = [&](size_t i) { return i < t.size() ? t[i] : std::string(); };
    if (a == "stop") w.Stop();
    else if (a == "play") w.Play();
    else if (a == "next") w.NextFrame();
    else if (a == "prev") w.PreviousFrame();
    else if (a == "quality") w.ToggleQuality();
    else if (a == "stopsounds") w.StopSounds();
    else if (a == "goto") w.GotoFrame(static_cast<uint16_t>(Number(arg(1))));
    else if (a == "gotolabel") w.GoToLabel(arg(1));
    else if (a == "target") w.SetTarget(arg(1));
    else if (a == "wait") w.WaitForFrame(static_cast<uint16_t>(Number(arg(1))), static_cast<uint8_t>(Number(arg(2))));
    else if (a == "geturl") w.GetUrl(arg(1), arg(2));
    else if (a == "raw") w.Record(static_cast<uint8_t>(Number(arg(1))), Hex(arg(2)));
    else {
      error = "unknown action '" + a + "'";
      return false;
    }
  }
  out = w.Bytes();
  return true;
}

// Each option counts only with exactly two values; otherwise it is passed over without an error
// and that part keeps its default. Positions are integers, while scale and rotate are reals:
// scale=2,2 stores 0x20000 twice.
Matrix MatrixFrom(const Line& line) {
  Matrix m;
  if (line.options.count("at")) {
    auto v = Numbers(line.options.at("at"));
    if (v.size() == 2) {
      m.translateX = static_cast<int32_t>(v[0]);
      m.translateY = static_cast<int32_t>(v[1]);
    }
  }
  if (line.options.count("scale")) {
    auto v = Reals(line.options.at("scale"));
    if (v.size() == 2) {
      m.hasScale = true;
      m.scaleX = ToFixed(v[0]);
      m.scaleY = ToFixed(v[1]);
    }
  }
  if (line.options.count("rotate")) {
    auto v = Reals(line.options.at("rotate"));
    if (v.size() == 2) {
      m.hasRotate = true;
      m.rotate0 = ToFixed(v[0]);
      m.rotate1 = ToFixed(v[1]);
    }
  }
  return m;
}

}  // namespace

// For callers that need only the bytes; the description is filled and then dropped.
bool ParseMovieDescription(const std::string& text, std::vector<uint8_t>& movie, std::string& error) {
  MovieDescription description;
  return ParseMovieDescription(text, description, movie, error);
}

namespace {

// The table of a simple rectangle shape: one solid fill on its right-hand side.
ShapeTable RectangleTable(uint16_t id, const ShapeSpec& s) {
  ShapeTable t;
  t.id = id;
  t.version = s.version;
  t.bounds[0] = s.xmin, t.bounds[1] = s.xmax, t.bounds[2] = s.ymin, t.bounds[3] = s.ymax;
  FillStyle f;
  // Colour moves up a byte to make room for full alpha: FF0000 becomes FF0000FF.
  f.rgba = (s.rgb << 8) | 0xFF;
  t.fills.push_back(f);
  ShapePath p;
  p.fill1 = 1;
  p.hasMove = true;
  p.moveX = s.xmin;
  p.moveY = s.ymin;
  // The corners run along ymin to xmax, on to ymax and back to the start. With y growing downward
  // the inside lies to the right of each edge, which is why the path sets fill1.
  p.edges = {{false, 0, 0, s.xmax, s.ymin}, {false, 0, 0, s.xmax, s.ymax}, {false, 0, 0, s.xmin, s.ymax}, {false, 0, 0, s.xmin, s.ymin}};
  t.paths.push_back(p);
  return t;
}

// Gives the word that closes a block, or null when the command is an ordinary line; the main loop
// relies on the null to tell them apart.
const char* BlockEnd(const std::string& command) {
  if (command == "defineshape") return "endshape";
  if (command == "definemorph") return "endmorph";
  if (command == "definefont") return "endfont";
  if (command == "definetext") return "endtext";
  return nullptr;
}

}  // namespace

bool ParseMovieDescription(const std::string& text, MovieDescription& description, std::vector<uint8_t>& movie,
                           std::string& error) {
  MovieHeader& header = description.header;
  // Placements always go to the last frame list. It starts as one empty list and each shown frame
  // opens another, so the list after the final show remains, even if empty.
  description.frames.assign(1, {});
  std::vector<std::unique_ptr<TagStream>> streams;
  std::vector<std::pair<uint16_t, uint16_t>> sprites;  // id, frame count of each open sprite
  // The bottom stream is the main timeline. There is always one more stream than open sprites, so
  // a size of 1 means the top level.
  streams.push_back(std::make_unique<TagStream>());
  std::stringstream in(text);
  std::string raw;
  int number = 0;
  auto fail = [&](const std::string& message) {
    // The whole string is built before it is assigned, so passing error itself as the message
    // works.
    error = "line " + std::to_string(number) + ": " + message;
    return false;
  };
  while (std::getline(in, raw)) {
    ++number;
    size_t hash = raw.find('#');
    // A hash starts a comment only if no quote stands before it; find returns the largest value
    // when there is no quote. A line such as label "a#b" is therefore kept whole.
    if (hash != std::string::npos && raw.find('"') > hash) raw = raw.substr(0, hash);
    auto tokens = Tokens(raw);
    if (tokens.empty()) continue;
    std::string command = tokens[0];
    // Fetched anew for each line, because sprite and endsprite change which stream is on top.
    TagStream& out = *streams.back();
    if (const char* endWord = BlockEnd(command)) {
      // The loop below reads into raw, so the opening line has to be saved for the block parser.
      std::string blockHeader = raw;
      std::vector<std::string> body;
      int start = number;
      bool closed = false;
      while (std::getline(in, raw)) {
        ++number;
        size_t at = raw.find('#');
        // Inside a block a hash cuts the line even between quotes, unlike outside.
        if (at != std::string::npos) raw = raw.substr(0, at);
        auto words = Tokens(raw);
        if (!words.empty() && words[0] == endWord) {
          closed = true;
          break;
        }
        // Blank lines are passed on as well, so the position in body matches the position in the
        // block.
        body.push_back(raw);
      }
      if (!closed) {
        // Reports the line that opened the block, not the end of the text where the search gave
        // up.
        number = start;
        return fail(command + " without " + endWord);
      }
      bool top = streams.size() == 1;
      if (command == "defineshape" || command == "definemorph") {
        ShapeTable shape;
        // number now stands at the closing line, so errors from the block parsers carry that
        // line's number.
        if (!ParseShapeBlock(blockHeader, body, shape, error)) return fail(error);
        if (shape.morph) out.Tag(46, MorphShapeBody(shape));
        else out.Tag(shape.version == 3 ? 32 : shape.version == 2 ? 22 : 2, ShapeBody(shape));
        // Keyed by id, so a later definition with the same id replaces the earlier one in the
        // description, while both tags stay in the movie.
        if (top) description.shapes[shape.id] = shape;
      } else if (command == "definefont") {
        FontTable font;
        if (!ParseFontBlock(blockHeader, body, font, error)) return fail(error);
        out.Tag(font.version2 ? 48 : 10, FontBody(font));
        if (top) description.fonts[font.id] = font;
      } else {
        TextTable table;
        if (!ParseTextBlock(blockHeader, body, table, error)) return fail(error);
        out.Tag(table.version2 ? 33 : 11, TextBody(table));
        if (top) description.texts[table.id] = table;
      }
      continue;
    }
    if (command == "actions") {
      std::vector<uint8_t> list;
      size_t at = raw.find("actions");
      // Passes the text behind the 7 letters of the keyword with its quotes intact, since
      // ParseActions splits it into tokens itself.
      if (!ParseActions(raw.substr(at + 7), list, error)) return fail(error);
      out.DoAction(list);
      continue;
    }
    // With the command gone, arg(0) is the first operand.
    tokens.erase(tokens.begin());
    Line line = Split(tokens);
    // Missing operands read as 0, so commands that use arg do not fail when operands are left out.
    auto arg = [&](size_t i) -> long { return i < line.args.size() ? Number(line.args[i]) : 0; };
    auto opt = [&](const char* key, long fallback) -> long {
      return line.options.count(key) ? Number(line.options.at(key)) : fallback;
    };
    if (command == "movie") {
      header.version = static_cast<uint8_t>(opt("version", 3));
      if (line.options.count("rect")) {
        auto r = Numbers(line.options.at("rect"));
        if (r.size() != 4) return fail("rect needs 4 values");
        header.xmin = r[0], header.xmax = r[1], header.ymin = r[2], header.ymax = r[3];
      }
      // The rate is stored in 1/256 frames: 12.5 becomes 3200. A rate88 option gives that stored
      // number directly and, being read afterwards, wins over rate.
      if (line.options.count("rate")) header.rate88 = static_cast<uint16_t>(std::strtod(line.options.at("rate").c_str(), nullptr) * 256);
      header.rate88 = static_cast<uint16_t>(opt("rate88", header.rate88));
      header.frameCount = static_cast<uint16_t>(opt("frames", header.frameCount));
      // Stays -1 when no length is given.
      header.declaredLength = opt("length", -1);
      if (line.options.count("signature")) header.signature = line.options.at("signature");
    } else if (command == "background") {
      uint32_t rgb = static_cast<uint32_t>(std::strtoul(line.args.empty() ? "0" : line.args[0].c_str(), nullptr, 16));
      out.SetBackgroundColor(rgb);
      // The description keeps only the first top-level background; later ones still produce tags.
      if (streams.size() == 1 && !description.hasBackground) {
        description.hasBackground = true;
        description.background = rgb;
      }
    } else if (command == "shape") {
      ShapeSpec s{static_cast<int32_t>(arg(1)), static_cast<int32_t>(arg(2)), static_cast<int32_t>(arg(3)), static_cast<int32_t>(arg(4))};
      if (line.options.count("color")) s.rgb = static_cast<uint32_t>(std::strtoul(line.options.at("color").c_str(), nullptr, 16));
      s.version = static_cast<int>(opt("v", 1));
      out.DefineShape(static_cast<uint16_t>(arg(0)), s);
      // The same rectangle is kept as a table, so shapes made by this short form and by a block
      // can be looked up alike.
      if (streams.size() == 1) description.shapes[static_cast<uint16_t>(arg(0))] = RectangleTable(static_cast<uint16_t>(arg(0)), s);
    } else if (command == "morph") {
      ShapeSpec a{static_cast<int32_t>(arg(1)), static_cast<int32_t>(arg(2)), static_cast<int32_t>(arg(3)), static_cast<int32_t>(arg(4))};
      ShapeSpec b{static_cast<int32_t>(arg(5)), static_cast<int32_t>(arg(6)), static_cast<int32_t>(arg(7)), static_cast<int32_t>(arg(8))};
      // The short morph form produces a tag but no entry in the description.
      out.DefineMorphShape(static_cast<uint16_t>(arg(0)), a, b);
    } else if (command == "text") {
      out.DefineText(static_cast<uint16_t>(arg(0)), arg(1), arg(2), arg(3), arg(4));
    } else if (command == "sound") {
      // The sample count is always 4 and the data eight zero bytes; only id and format vary.
      out.DefineSound(static_cast<uint16_t>(arg(0)), static_cast<uint8_t>(opt("format", 0x02)), 4, {0, 0, 0, 0, 0, 0, 0, 0});
    } else if (command == "tone") {
      // An event sound of real samples: uncompressed, 11025 Hz, 16-bit mono.
      std::vector<Note> notes;
      if (!line.options.count("notes") || !ParseNotes(line.options.at("notes"), notes))
        return fail("tone needs notes=HZ:MS,...");
      std::vector<int16_t> samples = ToneSamples(notes, 11025, static_cast<int>(opt("volume", 12000)));
      std::vector<uint8_t> data;
      // Samples go out low byte first, two bytes each.
      for (int16_t v : samples) data.push_back(static_cast<uint8_t>(v & 0xFF)), data.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
      // 0x36 is binary 0011 01 1 0: uncompressed little-endian, 11 kHz, 16-bit, mono. It has to
      // agree with the rate given to ToneSamples and the byte order above.
      out.DefineSound(static_cast<uint16_t>(arg(0)), 0x36, static_cast<uint32_t>(samples.size()), data);
    } else if (command == "bits") {
      std::vector<uint8_t> data = line.options.count("hex") ? Hex(line.options.at("hex")) : std::vector<uint8_t>{};
      out.DefineBits(static_cast<int>(opt("code", 21)), static_cast<uint16_t>(arg(0)), data);
    } else if (command == "bitmap") {
      BitmapTable t;
      t.id = static_cast<uint16_t>(arg(0));
      t.withAlpha = line.args.size() > 1 && line.args[1] == "v2";
      t.format = static_cast<int>(opt("format", 5));
      std::vector<long> size = Numbers(line.options.count("size") ? line.options.at("size") : "");
      // Checked here because LosslessBody treats a format other than 3 and 4 as 32-bit.
      if (size.size() != 2 || (t.format < 3 || t.format > 5)) return fail("bitmap needs format=3|4|5 and size=W,H");
      t.width = static_cast<int>(size[0]);
      t.height = static_cast<int>(size[1]);
      std::string why;
      std::string alpha = line.options.count("alpha") ? line.options.at("alpha") : "";
      // The pattern defaults to ramp, and without an alpha option the picture is opaque.
      if (!MakeBitmap(line.options.count("pattern") ? line.options.at("pattern") : "ramp", alpha, t, why)) return fail(why);
      out.Tag(LosslessCode(t), LosslessBody(t));
      if (streams.size() == 1) description.bitmaps[t.id] = t;
    } else if (command == "jpegtables") {
      out.JpegTables(line.args.empty() ? std::vector<uint8_t>{} : Hex(line.args[0]));
    } else if (command == "font") {
      bool v2 = line.args.size() > 1 && line.args[1] == "v2";
      out.DefineFont(static_cast<uint16_t>(arg(0)), static_cast<int>(opt("glyphs", 1)), v2);
    } else if (command == "fontinfo") {
      out.DefineFontInfo(static_cast<uint16_t>(arg(0)), line.args.size() > 1 ? line.args[1] : std::string());
    } else if (command == "text2") {
      out.DefineText2(static_cast<uint16_t>(arg(0)), arg(1), arg(2), arg(3), arg(4));
    } else if (command == "buttonsound") {
      out.DefineButtonSound(static_cast<uint16_t>(arg(0)));
    } else if (command == "streamhead") {
      bool v2 = !line.args.empty() && line.args[0] == "v2";
      out.SoundStreamHead(v2, static_cast<uint8_t>(opt("format", 0x22)), static_cast<uint16_t>(opt("samples", 1000)));
    } else if (command == "streamblock") {
      out.SoundStreamBlock(line.args.empty() ? std::vector<uint8_t>{} : Hex(line.args[0]));
    } else if (command == "startsound") {
      out.StartSound(static_cast<uint16_t>(arg(0)));
    } else if (command == "button") {
      std::vector<ButtonRecord> records;
      bool v2 = false;
      // The word v2 may stand anywhere among the operands.
      for (const auto& a : line.args)
        if (a == "v2") v2 = true;
      // Walks repeated instead of options, because a button takes several rec entries and options
      // would keep just the last.
      for (const auto& kv : line.repeated) {
        if (kv.rfind("rec=", 0) != 0) continue;
        std::string spec = kv.substr(4);
        // Colons become commas so that Numbers can split the whole entry: 1:5:2:100,200 gives
        // states 1, id 5, depth 2 and offset 100, 200.
        for (char& c : spec)
          if (c == ':') c = ',';
        auto v = Numbers(spec);
        if (v.size() < 3) return fail("rec needs STATES:ID:DEPTH");
        ButtonRecord r;
        r.states = static_cast<uint8_t>(v[0]);
        r.id = static_cast<uint16_t>(v[1]);
        r.depth = static_cast<uint16_t>(v[2]);
        // The offset counts only when both values are there; a lone fourth value is ignored.
        if (v.size() >= 5) r.matrix.translateX = v[3], r.matrix.translateY = v[4];
        records.push_back(r);
      }
      out.DefineButton(static_cast<uint16_t>(arg(0)), records, v2);
    } else if (command == "buttoncxform") {
      std::vector<Cxform> list;
      // Each mul entry makes one transform, in the order written. Only the first three channels
      // are read, and those left out keep 256.
      for (const auto& kv : line.repeated) {
        if (kv.rfind("mul=", 0) != 0) continue;
        auto v = Numbers(kv.substr(4));
        Cxform x;
        x.hasMul = true;
        for (size_t i = 0; i < 3 && i < v.size(); ++i) x.mul[i] = static_cast<int16_t>(v[i]);
        list.push_back(x);
      }
      out.DefineButtonCxform(static_cast<uint16_t>(arg(0)), list);
    } else if (command == "place") {
      out.PlaceObject(static_cast<uint16_t>(arg(0)), static_cast<uint16_t>(arg(1)), MatrixFrom(line));
      if (streams.size() == 1) {
        PlaceOp op;
        op.place.id = static_cast<int>(arg(0));
        op.place.depth = static_cast<uint16_t>(arg(1));
        // This form always carries a matrix, the default one when no option is given.
        op.place.hasMatrix = true;
        op.place.matrix = MatrixFrom(line);
        description.frames.back().push_back(op);
      }
    } else if (command == "place2") {
      PlaceSpec p;
      p.depth = static_cast<uint16_t>(arg(0));
      for (const auto& a : line.args)
        if (a == "move") p.move = true;
      // For id, ratio and clip, -1 means not given.
      p.id = static_cast<int>(opt("id", -1));
      // The matrix is included only when one of its options appears, so a place2 line without them
      // carries none.
      if (line.options.count("at") || line.options.count("scale") || line.options.count("rotate")) {
        p.hasMatrix = true;
        p.matrix = MatrixFrom(line);
      }
      p.ratio = static_cast<int>(opt("ratio", -1));
      if (line.options.count("name")) {
        p.hasName = true;
        p.name = line.options.at("name");
      }
      p.clipDepth = static_cast<int>(opt("clip", -1));
      // mul and add are flagged separately. Channels left out keep 256 or 0, so mul=128 changes
      // red alone.
      if (line.options.count("mul") || line.options.count("add")) {
        p.hasCxform = true;
        if (line.options.count("mul")) {
          p.cxform.hasMul = true;
          auto v = Numbers(line.options.at("mul"));
          for (size_t i = 0; i < 4 && i < v.size(); ++i) p.cxform.mul[i] = static_cast<int16_t>(v[i]);
        }
        if (line.options.count("add")) {
          p.cxform.hasAdd = true;
          auto v = Numbers(line.options.at("add"));
          for (size_t i = 0; i < 4 && i < v.size(); ++i) p.cxform.add[i] = static_cast<int16_t>(v[i]);
        }
      }
      out.PlaceObject2(p);
      if (streams.size() == 1) {
        PlaceOp op;
        // The word move alone decides the kind, even when the line also gives an id.
        op.kind = p.move ? PlaceOp::Move : PlaceOp::Place;
        op.place = p;
        description.frames.back().push_back(op);
      }
    } else if (command == "remove" || command == "remove2") {
      // remove takes id and depth, remove2 only the depth; the description records the depth in
      // both cases.
      uint16_t depth = static_cast<uint16_t>(command == "remove" ? arg(1) : arg(0));
      if (command == "remove") out.RemoveObject(static_cast<uint16_t>(arg(0)), depth);
      else out.RemoveObject2(depth);
      if (streams.size() == 1) {
        PlaceOp op;
        op.kind = PlaceOp::Remove;
        op.place.depth = depth;
        description.frames.back().push_back(op);
      }
    } else if (command == "show") {
      // show 3 closes the current frame and adds two empty ones before the frame that collects
      // what follows. A count of 0 opens no new frame list.
      int count = line.args.empty() ? 1 : static_cast<int>(arg(0));
      out.ShowFrame(count);
      if (streams.size() == 1)
        for (int i = 0; i < count; ++i) description.frames.emplace_back();
    } else if (command == "label") {
      out.FrameLabel(line.args.empty() ? std::string() : line.args[0]);
    } else if (command == "free") {
      out.FreeCharacter(static_cast<uint16_t>(arg(0)));
    } else if (command == "sprite") {
      // The frame count comes from the option and is not compared with the show lines inside the
      // sprite.
      sprites.emplace_back(static_cast<uint16_t>(arg(0)), static_cast<uint16_t>(opt("frames", 1)));
      streams.push_back(std::make_unique<TagStream>());
    } else if (command == "endsprite") {
      // Since there is one stream more than there are sprites, this test also keeps the main
      // stream from being popped.
      if (sprites.empty()) return fail("endsprite without sprite");
      // Moved out before the pop so that the finished stream is still alive when the sprite is
      // written into its parent, which is on top by then. Nested sprites close from the inside out
      // this way.
      auto body = std::move(streams.back());
      streams.pop_back();
      streams.back()->DefineSprite(sprites.back().first, sprites.back().second, *body);
      sprites.pop_back();
    } else if (command == "raw") {
      bool longForm = line.args.size() > 2 && line.args[2] == "long";
      // The code and hex bytes go in unchecked, so a test can write a tag that has no command of
      // its own.
      out.Tag(static_cast<int>(arg(0)), line.args.size() > 1 ? Hex(line.args[1]) : std::vector<uint8_t>{}, longForm);
    } else if (command == "length") {
      // The length in the tag header is given apart from the data, so the two can differ.
      out.TagWithLength(static_cast<int>(arg(0)), static_cast<uint32_t>(std::strtoul(line.args.size() > 1 ? line.args[1].c_str() : "0", nullptr, 0)),
                        line.args.size() > 2 ? Hex(line.args[2]) : std::vector<uint8_t>{});
    } else if (command == "longheaders") {
      // Applies to the current stream; any word other than on, or none, switches it off.
      out.SetLongHeaders(!line.args.empty() && line.args[0] == "on");
    } else if (command == "end") {
      out.End();
    } else {
      // An unknown command ends the parse, so a misspelt line cannot be lost unnoticed.
      return fail("unknown command '" + command + "'");
    }
  }
  // Tags of an open sprite sit in a stream of their own and would be missing from the movie, so
  // this is an error.
  if (!sprites.empty()) return fail("sprite without endsprite");
  movie = BuildMovie(header, *streams.front());
  return true;
}

}  // namespace swf
