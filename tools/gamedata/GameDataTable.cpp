/*
 * Reads the table's text into a Table and then checks that its pictures can be built. ParseTable
 * goes line by line: Tokens splits a line, the first token picks the statement, and the small
 * readers turn the rest into values. Statements nest by order alone, so a run belongs to the last
 * picture, and a text or label to the last run of that picture. CheckTable is a separate second
 * pass over the finished table, covering rules that need several lines or the field styles. Both
 * stop at the first fault and put its line number in *error.
 */
#include "GameDataTable.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>

#include "duvo/gfx/FieldStyle.h"

namespace gamedata {
namespace {

// Stands for "no colour given" in a run. The readers of Run::colour compare against this exact
// value, so the copy in ArtLayout.cpp has to match.
constexpr uint32_t kPictureColour = 0x1000000;

// Splits on spaces, tabs and carriage returns, so files with CRLF line ends read the same. A
// quoted token may hold blanks or be empty, and has no escape for a quote inside it. An unclosed
// quote sets *ok to false.
std::vector<std::string> Tokens(const std::string& line, bool* ok) {
  std::vector<std::string> out;
  size_t i = 0;
  *ok = true;
  while (i < line.size()) {
    // Looked at only where a token would start, so the sharp in F#4 does not begin a comment.
    if (line[i] == '#') break;
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
      ++i;
      continue;
    }
    if (line[i] == '"') {
      const size_t end = line.find('"', i + 1);
      if (end == std::string::npos) {
        *ok = false;
        return out;
      }
      out.push_back(line.substr(i + 1, end - i - 1));
      i = end + 1;
      continue;
    }
    size_t end = i;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
    out.push_back(line.substr(i, end - i));
    i = end;
  }
  return out;
}

bool Number(const std::string& s, int* out) {
  // Needed because strtol stops at once on an empty string, with end on the terminator, and the
  // test below would take that for a valid 0. That test refuses trailing text such as "12x".
  if (s.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 10);
  if (*end != '\0') return false;
  *out = static_cast<int>(v);
  return true;
}

bool Decimal(const std::string& s, double* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  *out = std::strtod(s.c_str(), &end);
  return *end == '\0';
}

bool Colour(const std::string& s, uint32_t* out) {
  if (s.size() != 6) return false;
  char* end = nullptr;
  const unsigned long v = std::strtoul(s.c_str(), &end, 16);
  if (*end != '\0') return false;
  *out = static_cast<uint32_t>(v);
  return true;
}

// "25-27", "25,26,31-33" or "50-106:4" (every fourth).
bool FieldList(const std::string& s, std::vector<int>* out) {
  std::stringstream in(s);
  std::string item;
  while (std::getline(in, item, ',')) {
    // Reset for each item, so in "1-9:4,20-22" the second range goes by ones again.
    int stride = 1;
    const size_t colon = item.find(':');
    if (colon != std::string::npos) {
      if (!Number(item.substr(colon + 1), &stride) || stride < 1) return false;
      item = item.substr(0, colon);
    }
    const size_t dash = item.find('-');
    int a = 0, b = 0;
    if (dash == std::string::npos) {
      if (!Number(item, &a)) return false;
      out->push_back(a);
    } else {
      // A leading minus also counts as the dash and leaves an empty first number, so negative
      // fields are refused here.
      if (!Number(item.substr(0, dash), &a) || !Number(item.substr(dash + 1), &b) || b < a) return false;
      // Both ends are included when the stride lands on them: 50-106:4 gives 50, 54 and so on up
      // to 106, 15 fields.
      for (int f = a; f <= b; f += stride) out->push_back(f);
    }
  }
  return !out->empty();
}

// Note names: C4 = 60; sharps with '#'.
bool Note(const std::string& s, int* out) {
  static const std::map<char, int> kSteps = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5}, {'G', 7}, {'A', 9}, {'B', 11}};
  if (s.size() < 2 || !kSteps.count(s[0])) return false;
  // Semitones above C. With the octave added below, F#3 is 12 x 4 + 6 = 54.
  int semitone = kSteps.at(s[0]);
  size_t at = 1;
  if (s[at] == '#') {
    ++semitone;
    ++at;
  }
  int octave = 0;
  if (!Number(s.substr(at), &octave)) return false;
  *out = 12 * (octave + 1) + semitone;
  return true;
}

// Tests the length before it touches a token, so a short line fails without reading past its end.
// On failure the rectangle may be partly filled.
bool FourNumbers(const std::vector<std::string>& t, size_t at, Rect* r) {
  return t.size() >= at + 4 && Number(t[at], &r->left) && Number(t[at + 1], &r->top) && Number(t[at + 2], &r->right) &&
         Number(t[at + 3], &r->bottom);
}

}  // namespace

std::string NativePath(const std::string& gamePath) {
  std::string out = gamePath;
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

bool ParseTable(const std::string& text, Table* table, std::string* error) {
  std::stringstream in(text);
  std::string line;
  int number = 0;
  // Captures the line counter by reference, so each message carries the line being read at that
  // moment.
  auto fail = [&](const std::string& why) {
    *error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++number;
    bool ok = true;
    const std::vector<std::string> t = Tokens(line, &ok);
    if (!ok) return fail("unclosed quote");
    if (t.empty()) continue;
    const std::string& word = t[0];
    // Looked up afresh for every line, because adding a file or picture can move the vector's
    // elements and leave an older pointer dangling.
    SrfFile* file = table->files.empty() ? nullptr : &table->files.back();
    Picture* picture = file && !file->pictures.empty() ? &file->pictures.back() : nullptr;
    if (word == "font") {
      if (t.size() != 3) return fail("font PATH SOURCE");
      table->fonts.push_back({t[1], t[2]});
    } else if (word == "srf") {
      if (t.size() != 2) return fail("srf PATH");
      table->files.push_back(SrfFile{t[1], {}, {}, {}, {}, {}});
    } else if (!file) {
      // Placed after font and srf, the two statements allowed without an open file; every branch
      // below may use file without a null check.
      return fail("'" + word + "' before the first srf line");
    } else if (word == "picture") {
      Picture p;
      p.line = number;
      if (t.size() < 2 || !Number(t[1], &p.id)) return fail("picture ID [colour RRGGBB] [edge RRGGBB]");
      // Takes options two at a time; a lone word left at the end is caught by the parity test
      // after the loop, as the statement, the id and whole pairs make an even count.
      for (size_t i = 2; i + 1 < t.size(); i += 2) {
        if (t[i] == "colour" && Colour(t[i + 1], &p.colour)) continue;
        if (t[i] == "edge" && Colour(t[i + 1], &p.edge)) continue;
        return fail("bad picture option " + t[i]);
      }
      if (t.size() % 2 != 0) return fail("picture options come in pairs");
      file->pictures.push_back(p);
    } else if (word == "run") {
      if (!picture) return fail("run outside a picture");
      Run r;
      r.line = number;
      // Set before the options are read, so a colour option can replace it.
      r.colour = kPictureColour;
      if (t.size() < 7 || !Number(t[1], &r.first) || !Number(t[2], &r.count) || !FourNumbers(t, 3, &r.rect))
        return fail("run FIRST COUNT LEFT TOP RIGHT BOTTOM [options]");
      // Each branch moves i past what it used: 1 for a bare word, 2 or 3 with values. An option
      // whose values are missing or malformed matches no branch and ends as a bad run option.
      for (size_t i = 7; i < t.size();) {
        if (t[i] == "colour" && i + 1 < t.size() && Colour(t[i + 1], &r.colour)) {
          i += 2;
        } else if (t[i] == "pattern" && i + 1 < t.size()) {
          r.pattern = t[i + 1];
          if (r.pattern != "plain" && r.pattern != "checker" && r.pattern != "frame") return fail("bad pattern");
          i += 2;
        } else if (t[i] == "grow" && i + 2 < t.size() && Number(t[i + 1], &r.growX) && Number(t[i + 2], &r.growY)) {
          i += 3;
        } else if (t[i] == "hold") {
          r.hold = true;
          ++i;
        } else if (t[i] == "continues") {
          // The frames go on from the run before, in one animation: a
          // frame of its own fields and look within a cel's run.
          r.continues = true;
          ++i;
        } else if (t[i] == "look" && i + 1 < t.size()) {
          // "look tile A", "look card \"text\"": what the drawing script makes of the run.
          r.look = t[i + 1];
          // The argument is optional, so the next token is taken as one unless it is a run
          // option's name. A new run option must be added to this list too, or a look before it
          // would swallow its name.
          i += 2;
          if (i < t.size() && t[i] != "colour" && t[i] != "pattern" && t[i] != "grow" && t[i] != "hold" &&
              t[i] != "holds" && t[i] != "look" && t[i] != "continues")
            r.lookArg = t[i++];
        } else if (t[i] == "holds" && i + 1 < t.size()) {
          // "holds 0,2": only those frames of the run hold.
          size_t at = 0;
          const std::string& list = t[i + 1];
          // The bound includes list.size() so that an empty last item is seen and refused, as in
          // "0,". For "0,2" at goes 0, 2, 4 and the loop ends with frames 0 and 2.
          while (at <= list.size()) {
            const size_t comma = std::min(list.find(',', at), list.size());
            int k = 0;
            if (!Number(list.substr(at, comma - at), &k) || k < 0) return fail("holds FRAME,FRAME...");
            r.holdAt.push_back(k);
            at = comma + 1;
          }
          i += 2;
        } else {
          return fail("bad run option " + t[i]);
        }
      }
      // BuildSprite relies on this when it uses the frame number minus one as an index.
      if (r.first < 1 || r.count < 1) return fail("a run starts at frame 1 or later and holds a frame");
      picture->runs.push_back(r);
    } else if (word == "text") {
      if (!picture || picture->runs.empty()) return fail("text outside a run");
      TextPlacement p;
      p.line = number;
      if (t.size() < 6 || !FieldList(t[1], &p.fields) || !FourNumbers(t, 2, &p.rect))
        return fail("text FIELDS LEFT TOP RIGHT BOTTOM [step DX DY]");
      // Nothing is left to do here: the condition has already stored both step values.
      if (t.size() == 9 && t[6] == "step" && Number(t[7], &p.stepX) && Number(t[8], &p.stepY)) {
      } else if (t.size() != 6) {
        return fail("bad text option");
      }
      picture->runs.back().texts.push_back(p);
    } else if (word == "label") {
      if (!picture || picture->runs.empty()) return fail("label outside a run");
      TextPlacement p;
      p.line = number;
      // A style id of 0 means "not a label" in TextPlacement, so it has to be refused here.
      if (t.size() != 6 || !Number(t[1], &p.labelStyle) || p.labelStyle <= 0 || !FourNumbers(t, 2, &p.rect))
        return fail("label STYLEID LEFT TOP RIGHT BOTTOM");
      picture->runs.back().texts.push_back(p);
    } else if (word == "music") {
      Music m;
      if (t.size() < 5 || !Number(t[1], &m.id) || !Decimal(t[2], &m.seconds) || !Number(t[3], &m.tempo))
        return fail("music ID SECONDS TEMPO NOTE...");
      for (size_t i = 4; i < t.size(); ++i) {
        int n = 0;
        if (!Note(t[i], &n)) return fail("bad note " + t[i]);
        m.notes.push_back(n);
      }
      file->music.push_back(m);
    } else if (word == "voice") {
      Voice v;
      // The length test comes first, so t[3] and t[4] are read only when they exist.
      const bool withGain = t.size() == 5 && t[3] == "gain" && Number(t[4], &v.gainDb);
      if ((t.size() != 3 && !withGain) || !Number(t[1], &v.id) || t[2].empty())
        return fail("voice ID \"TEXT\" [gain DB]");
      v.text = t[2];
      file->voices.push_back(v);
    } else if (word == "effect") {
      Effect e;
      if (t.size() < 5 || !Number(t[1], &e.id) || !Number(t[2], &e.ms) || !Decimal(t[4], &e.hz))
        return fail("effect ID MS KIND HZ [HZ2]");
      e.kind = t[3];
      // Without a second frequency the effect ends on the one it starts with.
      e.hz2 = e.hz;
      if (t.size() == 6 && !Decimal(t[5], &e.hz2)) return fail("bad second frequency");
      if (e.kind != "tone" && e.kind != "chirp" && e.kind != "noise" && e.kind != "ding") return fail("bad kind");
      file->effects.push_back(e);
    } else if (word == "filter") {
      Filter f;
      if (t.size() < 3 || !Number(t[1], &f.id)) return fail("filter ID ENTRY...");
      // Everything after the id is an entry; one with blanks in it must be quoted.
      f.entries.assign(t.begin() + 2, t.end());
      file->filters.push_back(f);
    } else {
      return fail("unknown statement " + word);
    }
  }
  return true;
}

bool CheckTable(const Table& table, std::string* error) {
  for (const SrfFile& file : table.files) {
    for (const Picture& p : file.pictures) {
      // Sorted through pointers, since the table is const and its runs may be written in any frame
      // order. Comparing neighbours is then enough to find an overlap.
      std::vector<const Run*> runs;
      for (const Run& r : p.runs) runs.push_back(&r);
      std::sort(runs.begin(), runs.end(), [](const Run* a, const Run* b) { return a->first < b->first; });
      for (size_t i = 1; i < runs.size(); ++i) {
        // A missing frame ends each run before the next named frame, unless
        // the next one says it continues this one.
        const bool goesOn = runs[i]->continues && runs[i]->first == runs[i - 1]->Last() + 1;
        // A run of frames 1 to 3 has Last() 3, so the next may start at 5, leaving 4 missing. It
        // may start at 4 only if it says continues, and an overlap is refused either way.
        if (runs[i]->first <= runs[i - 1]->Last() + 1 && !goesOn) {
          *error = "line " + std::to_string(runs[i]->line) + ": picture " + std::to_string(p.id) + " frame " +
                   std::to_string(runs[i]->first) + " does not start a run of its own";
          return false;
        }
      }
      for (const Run& r : p.runs) {
        if (r.rect.Width() <= 0 || r.rect.Height() <= 0) {
          *error = "line " + std::to_string(r.line) + ": empty frame rectangle";
          return false;
        }
        for (const TextPlacement& tp : r.texts) {
          const Rect& lr = tp.rect;
          // Label coordinates count from the frame's own corner, so the limits are its width and
          // height, and touching the edge is allowed.
          if (tp.labelStyle && (lr.left < 0 || lr.top < 0 || lr.right > r.rect.Width() || lr.bottom > r.rect.Height() ||
                                lr.Width() <= 0 || lr.Height() <= 0)) {
            *error = "line " + std::to_string(tp.line) + ": label leaves its frame";
            return false;
          }
          for (size_t j = 0; j < tp.fields.size(); ++j) {
            const int f = tp.fields[j];
            // Must come before the style lookup below; ArtLayoutJson and BuildSprite later index
            // kFieldStyles with the same number unchecked.
            if (f < 0 || f >= kFieldStyleCount) {
              *error = "line " + std::to_string(tp.line) + ": no text field " + std::to_string(f);
              return false;
            }
            const Rect at{tp.rect.left + tp.stepX * int(j), tp.rect.top + tp.stepY * int(j),
                          tp.rect.right + tp.stepX * int(j), tp.rect.bottom + tp.stepY * int(j)};
            if (at.left < 0 || at.top < 0 || at.right > r.rect.Width() || at.bottom > r.rect.Height()) {
              *error = "line " + std::to_string(tp.line) + ": field " + std::to_string(f) + " leaves its frame";
              return false;
            }
            // Sized for its style: a line of the style's smallest size fits.
            int smallest = 0;
            // Keeps the last positive size, which is the smallest because the sizes run downwards:
            // 24, 18, 12, 0 gives 12, so the field must be at least 24 x 12.
            for (int16_t size : kFieldStyles[f].sizes)
              if (size > 0) smallest = size;
            if (at.Height() < smallest || at.Width() < 2 * smallest) {
              *error = "line " + std::to_string(tp.line) + ": field " + std::to_string(f) + " needs " +
                       std::to_string(2 * smallest) + " x " + std::to_string(smallest) + " for its style";
              return false;
            }
          }
        }
      }
    }
  }
  return true;
}

}  // namespace gamedata
