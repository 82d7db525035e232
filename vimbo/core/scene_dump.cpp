/*
 * Builds a text dump of a player: one line for the movie, one for the scene totals, then one for
 * each placed object. DumpObject walks the tree depth first through firstChild and nextSibling,
 * and all helpers append to the same string. Optional fields appear only when they differ from
 * their defaults, so a new field printed the same way leaves the lines of objects that don't use
 * it unchanged.
 */
#include "vimbo/core/scene_dump.h"

#include <cstdio>
#include <string>

#include "vimbo/core/fixed_rect.h"
#include "vimbo/core/movie_player.h"

namespace vimbo {
namespace {

const char* TypeName(const CharacterEntry* c) {
  if (!c) return "none";
  switch (c->type) {
    case CharacterType::Shape: return "shape";
    case CharacterType::Bitmap: return "bitmap";
    case CharacterType::Button: return "button";
    case CharacterType::Font: return "font";
    case CharacterType::Text: return "text";
    case CharacterType::Sound: return "sound";
    case CharacterType::Sprite: return "sprite";
    case CharacterType::MorphShape: return "morph";
    case CharacterType::MovieRoot: return "root";
    default: return "unset";
  }
}

// Formats must use long conversions such as %ld, since the arguments are all passed as long;
// unused ones are ignored. Text beyond 255 characters is cut off.
void Append(std::string& out, const char* format, long a = 0, long b = 0, long c = 0, long d = 0, long e = 0, long f = 0) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format, a, b, c, d, e, f);
  out += buffer;
}

// Stops at the span's length or at a zero byte, whichever comes first, so the label needs no
// terminator. A missing label prints as none without quotes, which keeps it apart from an empty
// one.
std::string Label(const MovieSpan& label) {
  if (!label) return "none";
  std::string text;
  for (int32_t i = 0; i < label.length && label.data[i]; ++i) text += static_cast<char>(label.data[i]);
  return "\"" + text + "\"";
}

void TimelineState(std::string& out, const Timeline& t) {
  Append(out, " frame=%ld playing=%ld ended=%ld", t.frame, t.playing, t.ended);
  out += " label=" + Label(t.label);
}

// Each level indents by two spaces, and children follow their parent's line in list order.
void DumpObject(std::string& out, const PlacedObject& o, int indent) {
  out.append(indent * 2, ' ');
  Append(out, "[%ld] ", o.depth);
  out += TypeName(o.character);
  if (o.character) Append(out, "#%ld", static_cast<uint16_t>(o.character->id));
  if (o.name && o.name[0]) out += std::string(" name=\"") + o.name + "\"";
  const FixedMatrix& m = o.matrix;
  if (!(m == FixedMatrix{})) Append(out, " m=%ld,%ld,%ld,%ld,%ld,%ld", m.a, m.b, m.c, m.d, m.tx, m.ty);
  if (o.ratio) Append(out, " ratio=%ld", o.ratio);
  if (o.clipDepth) Append(out, " clip=%ld", o.clipDepth);
  if (!(o.cxform == ColorXform{})) {
    Append(out, " cx=%ld,%ld,%ld,%ld", o.cxform.redMul, o.cxform.greenMul, o.cxform.blueMul, o.cxform.alphaMul);
    Append(out, "+%ld,%ld,%ld,%ld", o.cxform.redAdd, o.cxform.greenAdd, o.cxform.blueAdd, o.cxform.alphaAdd);
  }
  if (o.buttonState) Append(out, " state=%ld", o.buttonState);
  if (!RectIsEmpty(o.bounds)) Append(out, " bounds=%ld,%ld,%ld,%ld", o.bounds.xmin, o.bounds.xmax, o.bounds.ymin, o.bounds.ymax);
  // An object without its own timeline points at the one that placed it, whose state would only be
  // repeated here.
  if (o.ownsTimeline && o.timeline) TimelineState(out, *o.timeline);
  out += "\n";
  for (const PlacedObject* c = o.firstChild; c; c = c->nextSibling) DumpObject(out, *c, indent + 1);
}

}  // namespace

std::string DumpScene(MoviePlayer& player) {
  std::string out = "movie";
  TimelineState(out, player);
  Append(out, " loaded=%ld error=%ld\n", player.framesLoaded, player.streamError);
  DisplayList& scene = player.scene;
  // Bounds come from the last transform update, so this must run before the objects are dumped. It
  // also means a dump can change the scene's state.
  scene.UpdateTransforms();
  PackedColor bg = scene.background;
  // Prints the lowest byte first: 0x332211 gives 112233.
  Append(out, "background=%02lx%02lx%02lx", bg & 0xFF, (bg >> 8) & 0xFF, (bg >> 16) & 0xFF);
  Append(out, " objects=%ld queued=%ld characters=%ld", scene.ObjectCount(), scene.actionQueue.Pending(), player.dictionary.Count());
  if (scene.dirty.count()) {
    const FixedRect& u = scene.dirty.unionRect();
    Append(out, " dirty=%ld union=%ld,%ld,%ld,%ld", scene.dirty.count(), u.xmin, u.xmax, u.ymin, u.ymax);
  }
  out += "\n";
  for (const PlacedObject* c = scene.root.firstChild; c; c = c->nextSibling) DumpObject(out, *c, 0);
  return out;
}

}  // namespace vimbo
