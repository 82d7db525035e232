// Font files by family name and the fixed face table.
#include "text/FontRegistry.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <vector>

#include "common/ascii_case.h"
#include "text/FtLibrary.h"
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H

#include "gfx/GdiObjects.h"

namespace plat::text {
namespace {

// One face of a font file; a collection gives several entries with the same path.
struct FontFile {
  std::string path;
  int faceIndex = 0;
  std::string family;  // as in the file
  bool bold = false;
  bool italic = false;
  bool registered = false;  // by addFontResource (searched first)
};

// Name id 1 of the Windows platform (UTF-16BE), else of the Macintosh platform.
std::string windowsFamilyName(FT_Face face) {
  FT_UInt count = FT_Get_Sfnt_Name_Count(face);
  std::string mac;
  for (FT_UInt i = 0; i < count; ++i) {
    FT_SfntName name;
    if (FT_Get_Sfnt_Name(face, i, &name) != 0 || name.name_id != TT_NAME_ID_FONT_FAMILY) continue;
    if (name.platform_id == TT_PLATFORM_MICROSOFT) {
      std::string out;
      // Takes two bytes at a time and ignores an odd last one. Each unit becomes UTF-8 by itself:
      // 0x00E9 gives C3 A9.
      for (FT_UInt k = 0; k + 1 < name.string_len; k += 2) {
        unsigned cp = (unsigned{name.string[k]} << 8) | name.string[k + 1];
        if (cp < 0x80) {
          out += static_cast<char>(cp);
        } else if (cp < 0x800) {
          out += static_cast<char>(0xC0 | (cp >> 6));
          out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
          out += static_cast<char>(0xE0 | (cp >> 12));
          out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
          out += static_cast<char>(0x80 | (cp & 0x3F));
        }
      }
      // The first Microsoft record with text or without ends the search; a Macintosh name is held
      // back until the loop has found none.
      return out;
    }
    if (name.platform_id == TT_PLATFORM_MACINTOSH && mac.empty())
      mac.assign(reinterpret_cast<const char*>(name.string), name.string_len);
  }
  return mac;
}

// Reads every face of a file; empty when FreeType cannot open it.
std::vector<FontFile> readFile(const std::string& path) {
  std::vector<FontFile> out;
  FT_Library lib = ftLibrary();
  if (!lib) return out;
  FT_Face face = nullptr;
  if (FT_New_Face(lib, path.c_str(), 0, &face) != 0) return out;
  // Face 0 is opened first just to learn how many there are; at most 16 are read.
  long faces = std::min<long>(face->num_faces, 16);
  FT_Done_Face(face);
  for (long i = 0; i < faces; ++i) {
    if (FT_New_Face(lib, path.c_str(), i, &face) != 0) continue;
    FontFile f;
    f.path = path;
    f.faceIndex = static_cast<int>(i);
    f.family = windowsFamilyName(face);
    // A font without a usable name record falls back to the family FreeType reports.
    if (f.family.empty() && face->family_name) f.family = face->family_name;
    f.bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    f.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    FT_Done_Face(face);
    // Fonts are found by family, so a face without one is left out.
    if (!f.family.empty()) out.push_back(f);
  }
  return out;
}

// Guarded by gdiLock, which the public functions below take; the helpers here expect it held.
// Pointers from bestOfFamily point into files and die when that vector changes.
struct Registry {
  std::vector<FontFile> files;
  bool scanned = false;
};

Registry& registry() {
  static Registry* r = new Registry;
  return *r;
}

const char* const kFolders[] = {"/usr/share/fonts/truetype/liberation2", "/usr/share/fonts/truetype/dejavu"};

void scanSystemFolders(Registry& r) {
  if (r.scanned) return;
  // The folders are read once per process; fonts installed there later are not seen.
  r.scanned = true;
  for (const char* folder : kFolders) {
    std::error_code ec;
    std::vector<std::string> paths;
    // With the error code, a missing folder yields an empty loop instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
      std::string ext = asciiLower(entry.path().extension().string());
      if (ext == ".ttf" || ext == ".otf") paths.push_back(entry.path().string());
    }
    // Directory order is unspecified. Sorting makes the choice between equal faces, where the
    // first wins, the same on each run.
    std::sort(paths.begin(), paths.end());
    for (const auto& p : paths)
      for (auto& f : readFile(p)) r.files.push_back(f);
  }
}

// The best file of a family for the style; null when the family is unknown.
const FontFile* bestOfFamily(const Registry& r, const std::string& family, bool bold, bool italic,
                             bool registeredOnly) {
  const FontFile* best = nullptr;
  int bestScore = -1;
  std::string want = asciiLower(family);
  for (const auto& f : r.files) {
    // With registeredOnly false this looks at system fonts alone, not at both kinds.
    if (registeredOnly != f.registered || asciiLower(f.family) != want) continue;
    // Weight counts more than slant: for bold italic, a bold upright face scores 2 and a light
    // italic one 1.
    int score = (f.bold == bold ? 2 : 0) + (f.italic == italic ? 1 : 0);
    // Starting from -1, even a face that matches neither style is taken, so a known family gives a
    // result. Ties keep the earlier entry.
    if (score > bestScore) {
      best = &f;
      bestScore = score;
    }
  }
  return best;
}

bool contains(const std::string& haystack, const char* needle) { return haystack.find(needle) != std::string::npos; }

}  // namespace

std::shared_ptr<const std::vector<uint8_t>> fontFileBytes(const std::string& path) {
  // Kept for the process: the game makes and deletes a font for every text
  // it draws, and reading the file anew each time made drawing crawl.
  static auto* cache = new std::map<std::string, std::shared_ptr<const std::vector<uint8_t>>>;
  std::lock_guard lock(gfx::gdiLock());
  // A new path gets an empty entry here; if reading fails it stays empty, and the next call tries
  // again.
  if (auto held = (*cache)[path]) return held;
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  // Files over 64 MiB are refused; the font then gets the metrics FontObject makes up without a
  // file.
  if (ec || size > (64u << 20)) return nullptr;
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  std::vector<uint8_t> data(static_cast<size_t>(size));
  if (!in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(size))) return nullptr;
  // All fonts on this path share these bytes. A file changed on disk later is not read again.
  auto bytes = std::make_shared<const std::vector<uint8_t>>(std::move(data));
  (*cache)[path] = bytes;
  return bytes;
}

// Tries registered fonts, then the aliases, then system families by their own name, then the
// nearest of three families. A later step runs just when the earlier ones found nothing.
FontChoice chooseFont(const std::string& requested, bool bold, bool italic) {
  std::lock_guard lock(gfx::gdiLock());
  Registry& r = registry();
  scanSystemFolders(r);
  std::string name = requested;
  std::string key = asciiLower(name);
  FontChoice choice;
  // Asks for a synthetic style where the face lacks the wanted one. It captures bold and italic by
  // reference, so style words found in the name further down count too.
  auto take = [&](const FontFile* f, const std::string& reported) {
    choice.path = f->path;
    choice.faceIndex = f->faceIndex;
    choice.reportedName = reported;
    choice.syntheticBold = bold && !f->bold;
    choice.syntheticItalic = italic && !f->italic;
    return choice;
  };
  // Comes before the aliases, so a registered family called Arial wins over the substitute.
  if (const FontFile* f = bestOfFamily(r, name, bold, italic, true)) return take(f, f->family);

  struct Alias {
    const char* face;
    const char* family;
    const char* fallback;
  };
  static const Alias aliases[] = {{"times new roman", "Liberation Serif", "DejaVu Serif"},
                                  {"arial", "Liberation Sans", "DejaVu Sans"},
                                  {"courier new", "Liberation Mono", "DejaVu Sans Mono"}};
  for (const auto& a : aliases) {
    if (key != a.face) continue;
    // An alias reports the name as requested: Arial served by Liberation Sans is still called
    // Arial.
    if (const FontFile* f = bestOfFamily(r, a.family, bold, italic, false)) return take(f, name);
    if (const FontFile* f = bestOfFamily(r, a.fallback, bold, italic, false)) return take(f, name);
  }
  if (const FontFile* f = bestOfFamily(r, name, bold, italic, false)) return take(f, f->family);

  // Anything else: the closest of the three families, style words honoured.
  if (contains(key, "bold")) bold = true;
  if (contains(key, "italic")) italic = true;
  // Sans is the default. The indexes rely on the table's order of serif, sans, mono: "Lucida
  // Console" goes to mono, "MS Sans Serif" stays sans.
  const Alias* pick = &aliases[1];
  if (contains(key, "courier") || contains(key, "mono") || contains(key, "console"))
    pick = &aliases[2];
  // "Sans Serif" names a sans face: "serif" alone must not pull it to the serif one.
  else if (contains(key, "times") || contains(key, "roman") || (contains(key, "serif") && !contains(key, "sans")))
    pick = &aliases[0];
  // Unlike an alias match, this reports the family really used.
  if (const FontFile* f = bestOfFamily(r, pick->family, bold, italic, false)) return take(f, f->family);
  if (const FontFile* f = bestOfFamily(r, pick->fallback, bold, italic, false)) return take(f, f->family);
  // No font at all: the path stays empty, which FontObject treats as having no file.
  choice.reportedName = name;
  return choice;
}

int registerFontFile(const std::string& path) {
  std::lock_guard lock(gfx::gdiLock());
  auto faces = readFile(path);
  Registry& r = registry();
  // Old entries for the path go first, so registering a file twice replaces its faces instead of
  // doubling them. They go even if the file can no longer be read.
  r.files.erase(std::remove_if(r.files.begin(), r.files.end(),
                               [&](const FontFile& f) { return f.registered && f.path == path; }),
                r.files.end());
  for (auto& f : faces) {
    f.registered = true;
    r.files.push_back(f);
  }
  return static_cast<int>(faces.size());
}

bool unregisterFontFile(const std::string& path) {
  std::lock_guard lock(gfx::gdiLock());
  Registry& r = registry();
  auto before = r.files.size();
  // Fonts already loaded hold their own share of the file bytes and keep working; just later
  // choices change.
  r.files.erase(std::remove_if(r.files.begin(), r.files.end(),
                               [&](const FontFile& f) { return f.registered && f.path == path; }),
                r.files.end());
  return r.files.size() != before;
}

std::string familyOfFile(const std::string& path) {
  std::lock_guard lock(gfx::gdiLock());
  // Reads the file without registering it and reports its first named face, or an empty string
  // when there is none.
  auto faces = readFile(path);
  return faces.empty() ? std::string() : faces.front().family;
}

}  // namespace plat::text
