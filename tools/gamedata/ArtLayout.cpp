/*
 * Turns a parsed table into one JSON text for the drawing script: the palette first, then an
 * object per picture holding its runs, each run with the text fields laid over it. ArtLayoutJson
 * walks files, pictures, runs and placements in table order, and the small helpers format the
 * pieces. Fields index kFieldStyles unchecked here, so the table must have passed CheckTable
 * first.
 */
#include "ArtLayout.h"

#include <cstdio>
#include <sstream>

#include "duvo/gfx/DefaultPalette.h"
#include "duvo/gfx/FieldStyle.h"

namespace gamedata {
namespace {

// Must stay equal to the constant of the same name in GameDataTable.cpp, which ParseTable stores
// in a run that names no colour. It is one above FFFFFF, so no six-digit colour can be mistaken
// for it.
constexpr uint32_t kPictureColour = 0x1000000;

std::string Quoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string Hex(uint32_t rgb) {
  // Six digits and the terminator take 7 bytes; the mask below keeps a larger value from needing
  // more.
  char text[8];
  std::snprintf(text, sizeof text, "%06X", rgb & 0xFFFFFF);
  return Quoted(text);
}

uint32_t Rgb(const xColor& c) { return uint32_t(c.Red()) << 16 | uint32_t(c.Green()) << 8 | c.Blue(); }

const FieldStyle* StyleById(int id) {
  for (const FieldStyle& s : kFieldStyles)
    if (s.id == id) return &s;
  return nullptr;
}

// {"rect":[l,t,r,b],"colours":[...],"size":N,"sizes":[...],"lines":N,"family":N,"style":N,"label":bool}:
// the size is the largest; the text shrinks through the sizes until it fits
// its lines (0: as many as the rectangle holds).
void Field(std::ostream& out, const FieldStyle& style, const Rect& at, bool label) {
  out << "{\"rect\":[" << at.left << "," << at.top << "," << at.right << "," << at.bottom << "],\"colours\":[";
  for (int c = 0; c < 4; ++c) out << (c ? "," : "") << Hex(Rgb(style.colors[c]));
  out << "],\"size\":" << style.sizes[0] << ",\"sizes\":[";
  // A zero ends the list before the fourth slot: sizes 24, 18, 0, 0 print as [24,18].
  for (int s = 0; s < 4 && style.sizes[s] != 0; ++s) out << (s ? "," : "") << style.sizes[s];
  out << "],\"lines\":" << style.maxLines << ",\"family\":" << style.family << ",\"style\":" << style.id
      << ",\"label\":" << (label ? "true" : "false") << "}";
}

}  // namespace

std::string ArtFramePath(const std::string& folder, int id, int frame) {
  return folder + "/" + std::to_string(id) + "/" + std::to_string(frame) + ".png";
}

std::string ArtLayoutJson(const Table& table) {
  std::ostringstream out;
  const uint8_t* palette = xDefaultPalette();
  out << "{\"palette\":[";
  // Three bytes per entry; without the int casts the stream would print them as characters.
  for (int i = 0; i < 256; ++i)
    out << (i ? "," : "") << "[" << int(palette[i * 3]) << "," << int(palette[i * 3 + 1]) << ","
        << int(palette[i * 3 + 2]) << "]";
  out << "],\n\"pictures\":[";
  // Declared outside the file loop because the pictures of all files share one JSON array.
  bool firstPicture = true;
  for (const SrfFile& file : table.files) {
    for (const Picture& p : file.pictures) {
      out << (firstPicture ? "" : ",\n") << "{\"id\":" << p.id << ",\"file\":" << Quoted(NativePath(file.path))
          << ",\"colour\":" << Hex(p.colour) << ",\"edge\":" << Hex(p.edge) << ",\"runs\":[";
      firstPicture = false;
      for (size_t k = 0; k < p.runs.size(); ++k) {
        const Run& r = p.runs[k];
        // The marker is swapped for the picture's colour here, since Hex would mask it down to
        // 000000; own_colour still tells the script which case it was.
        out << (k ? ",\n " : "\n ") << "{\"first\":" << r.first << ",\"count\":" << r.count << ",\"rect\":["
            << r.rect.left << "," << r.rect.top << "," << r.rect.right << "," << r.rect.bottom << "],\"grow\":["
            << r.growX << "," << r.growY << "],\"colour\":" << Hex(r.colour == kPictureColour ? p.colour : r.colour)
            << ",\"own_colour\":" << (r.colour == kPictureColour ? "false" : "true")
            << ",\"pattern\":" << Quoted(r.pattern) << ",\"look\":" << Quoted(r.look)
            << ",\"arg\":" << Quoted(r.lookArg) << ",\"fields\":[";
        bool firstField = true;
        for (const TextPlacement& t : r.texts) {
          if (t.labelStyle) {
            if (const FieldStyle* s = StyleById(t.labelStyle)) {
              out << (firstField ? "" : ",");
              Field(out, *s, t.rect, true);
              firstField = false;
            }
          }
          for (size_t j = 0; j < t.fields.size(); ++j) {
            // Field j is moved by j steps: left 10 with stepX 2 gives 10, 12, 14. CheckTable and
            // BuildSprite use the same sum, so the three must change together.
            const Rect at{t.rect.left + t.stepX * int(j), t.rect.top + t.stepY * int(j),
                          t.rect.right + t.stepX * int(j), t.rect.bottom + t.stepY * int(j)};
            out << (firstField ? "" : ",");
            Field(out, kFieldStyles[t.fields[j]], at, false);
            firstField = false;
          }
        }
        out << "]}";
      }
      out << "]}";
    }
  }
  out << "]}\n";
  return out.str();
}

}  // namespace gamedata
