/*
 * Turns definition tags into dictionary entries. Each handler that makes a character goes through
 * Define, which reads the id and creates the entry, then reads the fields its kind needs and keeps
 * the rest of the tag as a span. The reads must follow the tag's byte order, because the span
 * starts wherever the reader has got to. Spans point at the movie's bytes without copying, so
 * those bytes must outlive the entries.
 */
#include "vimbo/core/character_entry.h"
#include "vimbo/core/fixed_rect.h"
#include "vimbo/core/movie_stream.h"
#include "vimbo/core/swf_tags.h"
#include "vimbo/core/tag_handlers.h"

namespace vimbo {
namespace {

MovieSpan SpanToTagEnd(const TagReader& r) { return {r.Here(), r.Remaining()}; }

CharacterEntry* Define(MovieStream& movie, TagReader& r, int code, CharacterType type) {
  uint16_t id = r.ReadU16();
  CharacterEntry* entry = movie.DefineCharacter(id);
  // The id has been read by now; callers leave the rest of the tag unread.
  if (!entry) return nullptr;
  entry->type = type;
  entry->tagCode = static_cast<uint8_t>(code);
  return entry;
}

}  // namespace

void HandleDefineShape(MovieStream& movie, TagReader& r, int code) {
  CharacterEntry* e = Define(movie, r, code, CharacterType::Shape);
  if (!e) return;
  e->bounds = r.ReadRect();
  e->data = SpanToTagEnd(r);
}

void HandleDefineMorphShape(MovieStream& movie, TagReader& r, int code) {
  CharacterEntry* e = Define(movie, r, code, CharacterType::MorphShape);
  if (!e) return;
  e->bounds = r.ReadRect();
  e->endBounds = r.ReadRect();
  e->data = SpanToTagEnd(r);
}

void HandleDefineBits(MovieStream& movie, TagReader& r, int code) {
  CharacterEntry* e = Define(movie, r, code, CharacterType::Bitmap);
  if (!e) return;
  // The decoder reads the tag again from its real header, whichever header form it has.
  e->bitmapTag = {r.data + r.tagStart, r.tagEnd - r.tagStart};
  e->data = SpanToTagEnd(r);
}

void HandleDefineButton(MovieStream& movie, TagReader& r, int code) {
  CharacterEntry* e = Define(movie, r, code, CharacterType::Button);
  if (!e) return;
  // The byte is read only to step over it, so that the span starts at the same kind of data for
  // both button tags.
  if (code == kTagDefineButton2) r.ReadU8();  // track-as-menu flags
  e->data = SpanToTagEnd(r);
}

void HandleButtonExtra(MovieStream& movie, TagReader& r, int code) {
  CharacterEntry* e = movie.FindCharacter(r.ReadU16());
  if (!e || e->type != CharacterType::Button) return;
  MovieSpan& slot = code == kTagDefineButtonSound ? e->buttonSound : e->buttonCxform;
  // The first tag of each kind wins; a later one for the same button is ignored.
  if (!slot) slot = SpanToTagEnd(r);
}

void HandleDefineFont(MovieStream& movie, TagReader& r, int code) {
  CharacterEntry* e = Define(movie, r, code, CharacterType::Font);
  if (!e) return;
  if (code == kTagDefineFont2) {
    e->fontFlags = r.ReadU16();
    // A length byte and that many bytes are skipped. With a length of 5, the span starts 2 + 1 + 5
    // + 2 = 10 bytes after the id.
    r.Skip(r.ReadU8());
    e->fontGlyphCount = r.ReadU16();
  }
  e->data = SpanToTagEnd(r);
}

void HandleDefineFontInfo(MovieStream& movie, TagReader& r) {
  CharacterEntry* e = movie.FindCharacter(r.ReadU16());
  if (e && e->type == CharacterType::Font && !e->fontInfo) e->fontInfo = SpanToTagEnd(r);
}

void HandleDefineText(MovieStream& movie, TagReader& r, int code) {
  CharacterEntry* e = Define(movie, r, code, CharacterType::Text);
  if (!e) return;
  e->bounds = r.ReadRect();
  e->data = SpanToTagEnd(r);
}

void HandleDefineSound(MovieStream& movie, TagReader& r, int code) {
  CharacterEntry* e = Define(movie, r, code, CharacterType::Sound);
  if (!e) return;
  e->sound.format = r.ReadU8();
  e->sound.sampleCount = static_cast<uint32_t>(r.ReadU32());
  // Sounds come from an ad server: one longer than the limit ends the play.
  if (e->sound.sampleCount > kMaxSoundSamples) {
    // Nobody uses the new entry yet, so FreeEntry destroys it at once and `e` must not be touched
    // afterwards.
    movie.dictionary.FreeEntry(e);
    movie.streamError = kStreamOverLimit;
    return;
  }
  // Only the high four bits choose the case: 0x2F gives 0x20, where two more bytes are read before
  // the sound data. A value such as 0x40 drops this character but, unlike the length limit, sets
  // no stream error.
  switch (e->sound.format & 0xF0) {
    case 0x00:
    case 0x10:
    case 0x30:
      e->sound.latencySeek = 0;
      break;
    case 0x20:
      e->sound.latencySeek = r.ReadU16();
      break;
    default:
      movie.dictionary.FreeEntry(e);
      return;
  }
  e->data = SpanToTagEnd(r);
  e->sound.data = e->data.data;
  e->sound.length = e->data.length;
}

void HandleDefineSprite(MovieStream& movie, TagReader& r, int code) {
  CharacterEntry* e = Define(movie, r, code, CharacterType::Sprite);
  if (!e) return;
  e->spriteFrameCount = r.ReadU16();
  e->data = SpanToTagEnd(r);
}

void HandleJpegTables(MovieStream& movie, TagReader& r) {
  // The first tables tag is kept for the whole movie; later ones are ignored.
  if (!movie.jpegTables) movie.jpegTables = SpanToTagEnd(r);
}

}  // namespace vimbo
