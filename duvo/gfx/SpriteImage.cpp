/*
 * Reads an 'off4' sprite resource and draws its frames. Adopt checks the header and sets the
 * counts; FramePartList turns a frame's record into placed parts, and each entry is then handled
 * here or passed to subItems_ when it is a sub-item. DrawPart takes its pixels from the decoded
 * cache or from the shared stream decoder. Drawing and area methods share the two lists of
 * FramePartList, so a list it returns is good only until later calls reuse its slot.
 */
#include "duvo/gfx/SpriteImage.h"

#include <algorithm>
#include <cstring>

#include "duvo/core/xMemory.h"
#include "duvo/gfx/BlendTable.h"
#include "duvo/gfx/DirtyRectList.h"
#include "duvo/gfx/MaskedBytes.h"
#include "duvo/gfx/Off4Decoder.h"
#include "duvo/gfx/WinOffscreenCanvas.h"
#include "duvo/gfx/xRectOps.h"
#include "duvo/media/SrfFileTable.h"
#include "duvo/media/xResource.h"

namespace {

// A record starts with six words: an alias, four for the frame's rectangle and the part count.
// Each part entry takes six more: flags, four for its rectangle and the part number.
constexpr int kRecordHeaderWords = 6;
constexpr int kPartEntryWords = 6;
// The part table starts with two words, the part count and the translucency threshold; an entry is
// a four-byte offset followed by width and height.
constexpr int kPartTableHeader = 4;
constexpr int kPartTableEntry = 8;

// Numbers in the resource are big-endian, and words are signed: the bytes FF FE give -2.
int16_t be16(const uint8_t* p) { return static_cast<int16_t>((p[0] << 8) | p[1]); }
uint32_t be32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

// Frees the scaled path's row buffer on every way out.
struct RowBuffer {
  explicit RowBuffer(size_t size) : bytes(static_cast<uint8_t*>(xMemAlloc(size))) {}
  ~RowBuffer() { xMemFree(bytes); }
  RowBuffer(const RowBuffer&) = delete;
  RowBuffer& operator=(const RowBuffer&) = delete;
  uint8_t* bytes;
};

bool HasSubItems(const SpritePartList& list) {
  for (int i = 0; i < list.count; ++i)
    if (list.parts[i].IsSubItem()) return true;
  return false;
}

// Runs work on the list as it stands, or on a copy of it when it has
// sub-items: they may ask this image for other frames meanwhile, which
// reuses the lists FramePartList hands out. A copy costs a frame's whole list.
template <typename Work>
void WithListKept(const SpritePartList& list, Work work) {
  // Without sub-items nothing can reuse the list while work runs, so the copy is saved.
  if (!HasSubItems(list)) return work(list);
  const SpritePartList kept = list;
  work(kept);
}

}  // namespace

SpriteImage::~SpriteImage() { Unload(); }

// Also empties what was derived from the old block: decoded parts and placed lists are looked up
// by number and would otherwise answer for the next resource. Hidden layers and subItems_ stay as
// they are.
void SpriteImage::Unload() {
  if (block_) xFreeResource(block_);
  block_ = nullptr;
  data_ = nullptr;
  decoded_.Clear();
  placed_[0] = placed_[1] = PlacedList{};
  size_ = frameAreaBytes_ = 0;
  recordWords_ = 0;
  recordCount_ = 0;
  partCount_ = threshold_ = frameCount_ = 0;
  allParts_ = xRect();
  allFrames_ = xRect();
}

void SpriteImage::Load(SrfFileTable* table, int16_t id, int, xDrawable* subItems) {
  // Frees the old block before the new one is fetched; the Unload inside Adopt then has nothing
  // left to free.
  Unload();
  void* block = table->LoadResource(kOff4Type, id, kSrfAnyFile);
  Adopt(block, subItems);
}

void SpriteImage::Adopt(void* block, xDrawable* subItems) {
  Unload();
  // The image owns the block from here on, even when the checks below refuse its contents: Unload
  // frees it. After an early return the counts are still 0, so the image behaves as an empty one.
  block_ = block;
  data_ = static_cast<const uint8_t*>(block);
  size_ = xResourceSize(block);
  subItems_ = subItems;
  if (!data_ || size_ < 10) return;
  const uint32_t n = be32(data_);
  // The frame area and the part table's header must lie in the resource.
  if (n < 10 || n > size_ - kPartTableHeader) return;
  frameAreaBytes_ = n;
  recordWords_ = be16(data_ + 6);
  frameCount_ = std::max<int16_t>(0, be16(data_ + 8));
  // The count is cut to the frame words that fit behind the ten header bytes: n = 30 leaves room
  // for (30 - 10) / 2 = 10 frames.
  frameCount_ = static_cast<int16_t>(std::min<uint32_t>(static_cast<uint32_t>(frameCount_), (n - 10) / 2));
  // Counts the whole records that fit after five header words and one word for each frame. With n
  // = 130, 10 frames and 18-word records that is (65 - 15) / 18 = 2. A record too short for its
  // own header leaves the count at 0.
  if (recordWords_ >= kRecordHeaderWords)
    recordCount_ = static_cast<int32_t>((n / 2 - (5u + frameCount_)) / static_cast<uint32_t>(recordWords_));
  partCount_ = std::max<int16_t>(0, be16(data_ + n));
  threshold_ = be16(data_ + n + 2);
  // Cutting the part count to the entries that fit lets PartEntry index the table without a bounds
  // check of its own against the resource.
  const uint32_t fit = (size_ - n - kPartTableHeader) / kPartTableEntry;
  partCount_ = static_cast<int16_t>(std::min<uint32_t>(static_cast<uint32_t>(partCount_), fit));
}

// Part numbers start at 1. The offset is handed out unchecked; DrawPart compares it with the
// resource size before using it. On false the outputs are not written.
bool SpriteImage::PartEntry(int16_t part, uint32_t* offset, int16_t* width, int16_t* height) const {
  if (part < 1 || part > partCount_) return false;
  const uint8_t* e = data_ + frameAreaBytes_ + kPartTableHeader + kPartTableEntry * (part - 1);
  *offset = be32(e);
  *width = be16(e + 4);
  *height = be16(e + 6);
  return true;
}

void SpriteImage::ItemBounds(xRect* out, int16_t frame) {
  const int32_t w = RecordWord(frame);
  *out = w < 0 ? xRect() : xRect(Word(w + 1), Word(w + 2), Word(w + 3), Word(w + 4));
}

void SpriteImage::Bounds(xRect* out) {
  // The union is computed at the first request and kept until Unload. While it is still empty,
  // each request walks the frames again.
  if (allFrames_.IsEmpty()) {
    for (int16_t f = 1; f <= frameCount_; ++f) {
      xRect r;
      ItemBounds(&r, f);
      RectUnionWith(&allFrames_, r);
    }
  }
  *out = allFrames_;
}

int16_t SpriteImage::ItemCount() { return frameCount_; }

int16_t SpriteImage::HasItem(int16_t frame) { return RecordWord(frame) >= 0 ? 1 : 0; }

// Returns the number of part entries, or -1 when the frame has no record, and sets *from to the
// record that holds the entries. With an alias only the entries come from the other record: the
// count and the frame rectangle stay the frame's own.
int SpriteImage::PartRecord(int16_t frame, int32_t* from) const {
  const int32_t w = RecordWord(frame);
  if (w < 0) return -1;
  // An 18-word record has room for (18 - 6) / 6 = 2 entries, so a larger stored count cannot lead
  // into the next record.
  const int maxInRecord = (recordWords_ - kRecordHeaderWords) / kPartEntryWords;
  int count = std::clamp<int>(Word(w + 5), 0, std::min(kMaxFrameParts, maxInRecord));
  *from = w;
  if (const int16_t alias = Word(w); alias != 0) {
    *from = RecordWordOfNumber(alias);
    // An alias outside the resource gives the frame no parts.
    if (*from < 0) count = 0;
  }
  return count;
}

namespace {

// Moves a placed list from one place to another.
void MoveList(SpritePartList* list, xPoint from, xPoint to) {
  const int dx = to.x - from.x, dy = to.y - from.y;
  RectOffset(&list->frame, dx, dy);
  for (int i = 0; i < list->count; ++i) RectOffset(&list->parts[i].rect, dx, dy);
}

}  // namespace

const SpritePartList* SpriteImage::FramePartList(int16_t frame, xPoint at, int flags) {
  // A frame asked for again, placed the same way (a sprite's frame as it
  // moves, asked for its areas and its draw): the list one of the two slots
  // holds is moved to the new place instead of read from the resource again.
  const int next = listInUse_ ^ 1;
  // The slot due for reuse is tried first, as a hit there needs no copy, only a move.
  for (const int held : {next, static_cast<int>(listInUse_)}) {
    PlacedList& key = placed_[held];
    if (!key.valid || key.frame != frame || key.flags != flags) continue;
    // The result goes into the other slot than the last one handed out, on a hit as on a fresh
    // read. That keeps the previous caller's list intact for one more call, which AddChangedArea
    // relies on.
    listInUse_ = static_cast<int16_t>(next);
    SpritePartList& list = lists_[next];
    if (held != next) {
      const SpritePartList& from = lists_[held];
      list.alias = from.alias;
      list.frame = from.frame;
      list.count = from.count;
      std::copy(from.parts, from.parts + from.count, list.parts);
      placed_[next] = key;
    }
    MoveList(&list, placed_[next].at, at);
    placed_[next].at = at;
    return &list;
  }
  int32_t from = 0;
  const int count = PartRecord(frame, &from);
  if (count < 0) return nullptr;
  const int32_t w = RecordWord(frame);
  listInUse_ ^= 1;
  SpritePartList& list = lists_[listInUse_];
  list.alias = Word(w);
  const xRect stored(Word(w + 1), Word(w + 2), Word(w + 3), Word(w + 4));
  list.count = static_cast<int16_t>(count);
  // Only the size of the stored rectangle is used here; the place comes from the caller.
  const int frameWidth = RectW(stored), frameHeight = RectH(stored);
  RectSet(&list.frame, at.x, at.y, at.x + frameWidth, at.y + frameHeight);
  for (int i = 0; i < count; ++i) {
    const int32_t base = from + kRecordHeaderWords + kPartEntryWords * i;
    SpritePartEntry& e = list.parts[i];
    e.flags = Word(base);
    e.rect = xRect(Word(base + 1), Word(base + 2), Word(base + 3), Word(base + 4));
    e.part = Word(base + 5);
    int dx = at.x, dy = at.y;
    if (flags & 1) dx += frameWidth - e.rect.right;
    if (flags & 2) dy += frameHeight - e.rect.bottom;
    RectOffset(&e.rect, dx, dy);
  }
  placed_[listInUse_] = PlacedList{true, frame, flags, at};
  return &list;
}

void SpriteImage::FrameRect(xRect* out, int16_t frame) {
  const int32_t w = RecordWord(frame);
  *out = w < 0 ? xEmptyRect : xRect(Word(w + 1), Word(w + 2), Word(w + 3), Word(w + 4));
}

// Counts the frames in a row, from first on, that have a record; a gap or the last frame ends the
// run, and 0 means first itself has none.
int16_t SpriteImage::FrameRunLength(int16_t first) {
  int16_t n = 0;
  while (first + n <= frameCount_ && HasItem(static_cast<int16_t>(first + n))) ++n;
  return n;
}

int16_t SpriteImage::FindPartByKind(int16_t frame, int16_t kind) {
  // The entries' flags straight from the record, as FramePartList reads them:
  // the animation asks this of every cel at every step.
  int32_t from = 0;
  // For a missing frame the count is -1, so the loop does not run and the answer is 0, the same as
  // for a kind that is not found.
  const int count = PartRecord(frame, &from);
  for (int i = 0; i < count; ++i) {
    SpritePartEntry e;
    e.flags = Word(from + kRecordHeaderWords + kPartEntryWords * i);
    if (e.KindTag() == kind) return static_cast<int16_t>(e.Layer());
  }
  return 0;
}

void SpriteImage::HideLayer(int16_t layer) {
  // Layer 0 stands for all layers; other numbers outside 1 to kLayerCount change nothing.
  if (layer == 0) std::fill(std::begin(hidden_), std::end(hidden_), 1);
  if (layer >= 1 && layer <= kLayerCount) hidden_[layer - 1] = 1;
}

void SpriteImage::ShowLayer(int16_t layer) {
  if (layer == 0) std::fill(std::begin(hidden_), std::end(hidden_), 0);
  if (layer >= 1 && layer <= kLayerCount) hidden_[layer - 1] = 0;
}

void SpriteImage::Draw(WinOffscreenCanvas* canvas, const xRect* at, int16_t frame, int flags, int32_t param) {
  const SpritePartList* list = FramePartList(frame, xPoint(at->left, at->top), flags);
  if (!list) return;
  // Parts are drawn in list order, so a later one covers an earlier one where they overlap.
  WithListKept(*list, [&](const SpritePartList& parts) {
    for (int i = 0; i < parts.count; ++i) {
      const SpritePartEntry& e = parts.parts[i];
      if (!Visible(e)) continue;
      if (e.IsSubItem()) {
        // Mirror bits combine by exclusive or: a mirrored part in a frame mirrored the same way
        // comes out unmirrored, 1 ^ 1 = 0.
        if (subItems_) subItems_->Draw(canvas, &e.rect, e.part, flags ^ e.Mirror(), param);
      } else {
        DrawPart(canvas, &e.rect, e.part, &canvas->Bounds(), flags ^ e.Mirror(), param);
      }
    }
  });
}

void SpriteImage::DrawClipped(WinOffscreenCanvas* canvas, const xRect* at, int16_t frame, int flags, int32_t param,
                              const DirtyRectList* dirty) {
  const SpritePartList* list = FramePartList(frame, xPoint(at->left, at->top), flags);
  if (!list) return;
  WithListKept(*list, [&](const SpritePartList& parts) {
    for (int i = 0; i < parts.count; ++i) {
      const SpritePartEntry& e = parts.parts[i];
      if (!Visible(e)) continue;
      if (e.IsSubItem()) {
        if (subItems_) subItems_->DrawClipped(canvas, &e.rect, e.part, flags ^ e.Mirror(), param, dirty);
      } else {
        // The part's own rectangle is compared with the dirty list, so a small change can redraw
        // just a piece of it.
        DrawPartClipped(canvas, &e.rect, e.part, flags ^ e.Mirror(), param, dirty);
      }
    }
  });
}

// Unlike Draw this does not test Visible, so parts on hidden layers add their areas too.
void SpriteImage::AddArea(DirtyRectList* list, const xRect* at, int16_t frame, int flags, int32_t param) {
  const SpritePartList* parts = FramePartList(frame, xPoint(at->left, at->top), flags);
  if (!parts) return;
  for (int i = 0; i < parts->count; ++i) {
    const SpritePartEntry& e = parts->parts[i];
    if (e.IsSubItem()) {
      if (subItems_) subItems_->AddArea(list, &e.rect, e.part, flags ^ e.Mirror(), param);
    } else {
      AddPartArea(list, &e.rect, e.part, flags ^ e.Mirror(), param);
    }
  }
}

void SpriteImage::AddChangedArea(DirtyRectList* list, const xRect* at, int16_t frame, int flags, int32_t param,
                                 const xRect* oldAt, int16_t oldFrame, int oldFlags, int32_t oldParam) {
  // A frame without a record adds nothing, not even the old area; one that had no record before
  // counts as wholly new.
  if (!HasItem(frame)) return;
  if (!HasItem(oldFrame)) {
    AddArea(list, at, frame, flags, param);
    return;
  }
  // Two calls in a row give the two lists, both valid until a sub-item asks again.
  const SpritePartList* nowList = FramePartList(frame, xPoint(at->left, at->top), flags);
  const SpritePartList* beforeList = FramePartList(oldFrame, xPoint(oldAt->left, oldAt->top), oldFlags);
  // Walks the new parts and compares each with its counterpart in the old list. An old part that
  // no new one pairs with is not visited, so its area is not added here.
  auto addChanged = [&](const SpritePartList& now, const SpritePartList& before) {
    for (int i = 0; i < now.count; ++i) {
      const SpritePartEntry& e = now.parts[i];
      // The first entry of the same layer from place i on, round the list.
      const SpritePartEntry* match = nullptr;
      // Starting at the same place pairs parts of one layer by position: with three old parts,
      // entry 2 looks at places 2, 0 and 1. Starting from 0 instead would pair several parts of a
      // layer with the first of them and report changes that did not happen.
      for (int k = 0, place = before.count > 0 ? i % before.count : 0; k < before.count && !match;
           ++k, place = place + 1 < before.count ? place + 1 : 0) {
        const SpritePartEntry& o = before.parts[place];
        if (o.Layer() == e.Layer()) match = &o;
      }
      const int f = flags ^ e.Mirror();
      if (e.IsSubItem()) {
        if (!subItems_) continue;
        // Only two sub-items or two parts of this image can be compared; when the kinds differ the
        // whole new area is added.
        if (match && match->IsSubItem()) {
          subItems_->AddChangedArea(list, &e.rect, e.part, f, param, &match->rect, match->part,
                                    oldFlags ^ match->Mirror(), oldParam);
        } else {
          subItems_->AddArea(list, &e.rect, e.part, f, param);
        }
      } else if (match && !match->IsSubItem()) {
        AddPartChangedArea(list, &e.rect, e.part, f, param, &match->rect, match->part, oldFlags ^ match->Mirror(),
                           oldParam);
      } else {
        AddPartArea(list, &e.rect, e.part, f, param);
      }
    }
  };
  if (HasSubItems(*nowList) || HasSubItems(*beforeList)) {
    const SpritePartList now = *nowList, before = *beforeList;  // see WithListKept
    addChanged(now, before);
  } else {
    addChanged(*nowList, *beforeList);
  }
}

void SpriteImage::Reserved(int32_t) {}

// Takes the entries' rectangles as they stand, sub-items included, without asking subItems_ for
// finer areas.
void SpriteImage::AddPartRects(DirtyRectList* list, const xRect* at, int16_t frame) {
  const SpritePartList* parts = FramePartList(frame, xPoint(at->left, at->top), 0);
  if (!parts) return;
  for (int i = 0; i < parts->count; ++i) list->Add(parts->parts[i].rect, 0, 10);
}

void SpriteImage::PartBounds(xRect* out, int16_t part) {
  uint32_t offset;
  int16_t width, height;
  *out = PartEntry(part, &offset, &width, &height) ? xRect(0, 0, width, height) : xRect();
}

void SpriteImage::AllPartsBounds(xRect* out) {
  // Part rectangles all start at (0, 0), so the union is the greatest width by the greatest
  // height: 30 x 10 and 20 x 40 give 30 x 40.
  if (allParts_.IsEmpty()) {
    for (int16_t p = 1; p <= partCount_; ++p) {
      xRect r;
      PartBounds(&r, p);
      RectUnionWith(&allParts_, r);
    }
  }
  *out = allParts_;
}

int16_t SpriteImage::PartCount() { return partCount_; }

int16_t SpriteImage::HasPart(int16_t part) { return part >= 1 && part <= partCount_ ? 1 : 0; }

void SpriteImage::DrawPart(WinOffscreenCanvas* canvas, const xRect* dst, int16_t part, const xRect* clip, int flags,
                           int32_t) {
  uint32_t offset;
  int16_t width, height;
  if (!canvas->IsCreated() || !PartEntry(part, &offset, &width, &height)) return;
  if (width < 1 || height < 1 || offset >= size_) return;
  // With a threshold of 5, parts 1 to 5 are opaque and part 6 is the first translucent one.
  const bool translucent = part - 1 >= threshold_;
  xRect visible;
  // Cutting to the canvas as well as to clip keeps the unscaled row writes below inside the
  // surface, whatever clip the caller passes.
  if (!RectIntersect(*dst, *clip, &visible) || !RectIntersectWith(&visible, canvas->Bounds())) return;
  const bool unscaled = (flags & 3) == 0 && RectW(*dst) == width && RectH(*dst) == height;
  if (unscaled) {
    if (const DecodedParts::Part* decoded = decoded_.Get(part, data_ + offset, data_ + size_, width, height)) {
      DrawDecoded(canvas, *decoded, dst, visible, translucent ? xAdditiveBlendTable(canvas->PaletteCanvas()) : nullptr);
      return;
    }
  }
  Off4Decoder& decoder = xOff4Decoder();
  // The table stores no length for a part, so the end of the resource bounds the stream.
  decoder.Start(data_ + offset, data_ + size_, width);

  if (unscaled) {
    const uint8_t* table = translucent ? xAdditiveBlendTable(canvas->PaletteCanvas()) : nullptr;
    decoder.RefillBeforeRow();
    // After this one skip, a span and the skip of width - span always end at the visible left edge
    // of the next row. With width 20, 3 pixels cut at the left and a span of 10, each row copies
    // 10 and skips 10: 7 at its right and 3 of the next row.
    decoder.Skip(visible.left - dst->left);
    // Rows above the visible area still have to be decoded, since runs cross row ends and there is
    // no index of row starts.
    for (int y = dst->top; y < visible.top; ++y) {
      decoder.RefillBeforeRow();
      decoder.Skip(width);
    }
    const int span = RectW(visible);
    for (int y = visible.top; y < visible.bottom; ++y) {
      decoder.RefillBeforeRow();
      uint8_t* out = canvas->Row(y) + visible.left;
      if (table) {
        decoder.Blend(out, span, table);
      } else {
        decoder.Copy(out, span);
      }
      decoder.Skip(width - span);
    }
    return;
  }

  // Scaled or mirrored: whole rows through the canvas's scaled-row blitter,
  // where a pixel of 0 is transparent; translucent parts are drawn opaque.
  RowBuffer buffer(static_cast<size_t>(width));
  if (!buffer.bytes) return;
  xScaledRowState state;
  int n = canvas->BeginScaledRows(dst, clip, width, height, flags, buffer.bytes, &state);
  // n counts down to the next source row to draw: 1 means this row, 3 means two rows are passed
  // over first, and 0 or less ends the part.
  for (int rows = 0; n > 0 && rows < height; ++rows) {
    decoder.RefillBeforeRow();
    if (n == 1) {
      // Copy leaves skipped pixels untouched, so without clearing they would show the previous row
      // instead of being transparent.
      std::memset(buffer.bytes, 0, static_cast<size_t>(width));
      decoder.Copy(buffer.bytes, width);
      n = canvas->DrawScaledRow(&state);
    } else {
      decoder.Skip(width);
      --n;
    }
  }
}

void SpriteImage::DrawDecoded(WinOffscreenCanvas* canvas, const DecodedParts::Part& part, const xRect* dst,
                              const xRect& visible, const uint8_t* table) {
  const int span = RectW(visible);
  for (int y = visible.top; y < visible.bottom; ++y) {
    // Index of the first visible pixel in the part: with the part at (10, 20), a visible corner of
    // (13, 22) and width 16 it is 2 * 16 + 3 = 35.
    const size_t from = static_cast<size_t>(y - dst->top) * static_cast<size_t>(part.width) +
                        static_cast<size_t>(visible.left - dst->left);
    const uint8_t* pixels = part.pixels.data() + from;
    const uint8_t* written = part.written.data() + from;
    uint8_t* out = canvas->Row(y) + visible.left;
    if (table) {
      // Whether a pixel is drawn depends on written, not on its value, so a pixel of 0 can be
      // drawn too.
      for (int x = 0; x < span; ++x)
        if (written[x]) out[x] = table[pixels[x] * 256 + out[x]];
    } else if (part.rowWhole[static_cast<size_t>(y - dst->top)]) {
      std::memcpy(out, pixels, static_cast<size_t>(span));
    } else {
      CopyWhereSet(out, pixels, written, span);
    }
  }
}

void SpriteImage::DrawPartClipped(WinOffscreenCanvas* canvas, const xRect* dst, int16_t part, int flags,
                                  int32_t param, const DirtyRectList* dirty) {
  xRect pieces[2];
  int found = 0;
  int64_t area = 0;
  const int64_t whole = RectArea(*dst);
  // Past two pieces, or half the part, the whole part is drawn: the rest of
  // the list cannot change that.
  for (int i = 0; i < dirty->Count() && found <= 2 && 2 * area < whole; ++i) {
    xRect overlap;
    if (!RectIntersect(dirty->Entry(i).rect, *dst, &overlap)) continue;
    // A third overlap is counted but not stored: it only serves to choose the whole draw.
    if (found < 2) pieces[found] = overlap;
    ++found;
    area += RectArea(overlap);
  }
  // For a part of 1000 pixels, overlaps of 200 and 150 are drawn as two pieces, since 2 * 350 is
  // below 1000; a single overlap of 500 already draws the whole part.
  if (found >= 1 && found <= 2 && 2 * area < whole) {
    for (int i = 0; i < found; ++i) DrawPart(canvas, dst, part, &pieces[i], flags, param);
  } else {
    DrawPart(canvas, dst, part, &canvas->Bounds(), flags, param);
  }
}

// The whole rectangle is added, transparent pixels included, so the part's data need not be read.
void SpriteImage::AddPartArea(DirtyRectList* list, const xRect* rect, int16_t, int, int32_t) {
  list->Add(*rect, kItemWasteLimit, kItemMergeDepth);
}

// A part with the same number, flags, rectangle and param adds nothing. A change in any of them
// adds the new rectangle, not the old one.
void SpriteImage::AddPartChangedArea(DirtyRectList* list, const xRect* rect, int16_t part, int flags, int32_t param,
                                     const xRect* oldRect, int16_t oldPart, int oldFlags, int32_t oldParam) {
  if (part != oldPart || flags != oldFlags || !(*rect == *oldRect) || param != oldParam)
    list->Add(*rect, kItemWasteLimit, kItemMergeDepth);
}
