/*
 * Places, moves and removes objects in child lists that are singly linked in ascending depth
 * order. Placing takes a pool block, links it and then fills it: a button places its own children
 * through the same call, and a sprite gets its own timeline. Removal ends in DestroyTree, which
 * gives back the character reference, name, timeline, block and count. An object must therefore be
 * linked and counted before any step that can fail, so that this path can undo it.
 */
#include <cstring>
#include <new>

#include "vimbo/core/character_dictionary.h"
#include "vimbo/core/display_list.h"
#include "vimbo/core/fixed_matrix.h"
#include "vimbo/core/fixed_rect.h"
#include "vimbo/core/movie_stream.h"
#include "vimbo/core/player_memory.h"
#include "vimbo/core/tag_reader.h"
#include "vimbo/core/timeline.h"

namespace vimbo {
namespace {

// A null name becomes an empty string; null comes back only when the allocation fails. The object
// owns the copy until DestroyTree frees it.
char* CopyName(const char* name) {
  size_t length = name ? std::strlen(name) : 0;
  auto* copy = static_cast<char*>(PlayerAlloc(length + 1));
  if (!copy) return nullptr;
  if (length) std::memcpy(copy, name, length);
  copy[length] = 0;
  return copy;
}

bool IsContainer(const CharacterEntry* c) {
  return c && (c->type == CharacterType::Sprite || c->type == CharacterType::Button);
}

}  // namespace

// The nesting limit holds for plain characters too: a parent at nesting 31 may still take
// children, one at 32 may not.
bool DisplayList::MayNest(const PlacedObject* parent, const CharacterEntry* character) const {
  if (parent->nesting + 1 > kMaxNesting) return false;
  // A sprite or button inside itself (directly or through others) would place
  // itself again at every level; refuse the inner one.
  if (IsContainer(character)) {
    for (const PlacedObject* p = parent; p; p = p->parent)
      if (p->character == character) return false;
  }
  return true;
}

PlacedObject* DisplayList::PlaceObject(PlacedObject* parent, const PlaceInfo& info) {
  if (!parent || !info.character) return nullptr;
  if (!MayNest(parent, info.character) || objectCount_ >= kMaxObjects) return nullptr;
  void* block = objectPool_.Alloc();
  if (!block) return nullptr;
  auto* object = new (block) PlacedObject();
  object->displayList = this;
  object->parent = parent;
  object->character = info.character;
  CharacterDictionary::Retain(info.character);
  if (info.flags & kPlaceMatrix) object->matrix = info.matrix;
  if (info.flags & kPlaceCxform) object->cxform = info.cxform;
  object->depth = info.depth;
  if (info.flags & kPlaceRatio) object->ratio = info.ratio;
  if (info.flags & kPlaceClipDepth) object->clipDepth = info.clipDepth;
  if ((info.flags & kPlaceName) || info.character->type == CharacterType::Sprite)
    object->name = CopyName((info.flags & kPlaceName) ? info.name : nullptr);
  object->timeline = parent->timeline;
  object->nesting = parent->nesting + 1;
  object->bounds = RectEmpty();

  // The scan also stops at an equal depth, so a newcomer goes in front of an older object there.
  // MoveObject and RemoveObject take the first match and so reach the newest.
  PlacedObject** link = &parent->firstChild;
  while (*link && (*link)->depth < info.depth) link = &(*link)->nextSibling;
  object->nextSibling = *link;
  *link = object;
  ++objectCount_;
  object->MarkDirty();

  if (info.character->type == CharacterType::Button) SetButtonState(object, 1);
  // StartSprite fails before it sets ownsTimeline, so this cleanup leaves alone the parent's
  // timeline that the object still points to.
  if (info.character->type == CharacterType::Sprite && !StartSprite(object)) {
    RemovePlaced(object);
    return nullptr;
  }
  return object;
}

bool DisplayList::StartSprite(PlacedObject* object) {
  auto* timeline = PlayerNew<Timeline>();
  if (!timeline) return false;
  timeline->InitSprite(object->character->movie, *object->character, object, this);
  // Set before the seek, so that a child placed during it copies the sprite's timeline and not the
  // parent's.
  object->timeline = timeline;
  object->ownsTimeline = true;
  timeline->SeekFrame(0, false);
  return true;
}

PlacedObject* DisplayList::MoveObject(PlacedObject* parent, const PlaceInfo& info) {
  if (!parent) return nullptr;
  PlacedObject* object = parent->firstChild;
  while (object && object->depth < info.depth) object = object->nextSibling;
  if (!object || object->depth != info.depth) return nullptr;
  object->MarkDirty();
  if ((info.flags & kPlaceCharacter) && info.character && object->character) {
    CharacterEntry* old = object->character;
    CharacterEntry* replacement = info.character;
    // A sprite or button gives way only to its own type; other types swap freely. When the swap is
    // refused, the matrix, colour and ratio below still apply.
    if (old->type == replacement->type || (!IsContainer(old) && !IsContainer(replacement))) {
      // Retain comes first because both may be the same entry, whose last reference must not be
      // dropped in between.
      CharacterDictionary::Retain(replacement);
      object->character = replacement;
      CharacterDictionary::Release(old);
    }
  }
  if (info.flags & kPlaceMatrix) object->matrix = info.matrix;
  if (info.flags & kPlaceCxform) object->cxform = info.cxform;
  if (info.flags & kPlaceRatio) object->ratio = info.ratio;
  return object;
}

void DisplayList::RemoveObject(PlacedObject* parent, uint16_t depth) {
  if (!parent) return;
  PlacedObject* object = parent->firstChild;
  while (object && object->depth < depth) object = object->nextSibling;
  if (object && object->depth == depth) RemovePlaced(object);
}

void DisplayList::RemovePlaced(PlacedObject* object) {
  if (!object) return;
  if (object->parent) {
    PlacedObject** link = &object->parent->firstChild;
    while (*link && *link != object) link = &(*link)->nextSibling;
    if (*link) *link = object->nextSibling;
  }
  object->nextSibling = nullptr;
  DestroyTree(object);
}

// The caller must have unlinked the object already. Children go before the timeline because they
// may hold a pointer to it without owning it.
void DisplayList::DestroyTree(PlacedObject* object) {
  if (object->drawn) AddDirtyRect(object->bounds);
  while (PlacedObject* child = object->firstChild) {
    object->firstChild = child->nextSibling;
    DestroyTree(child);
  }
  object->FreeEdges();
  if (object->ownsTimeline && object->timeline) {
    Timeline* timeline = object->timeline;
    object->timeline = nullptr;
    PlayerDelete(timeline);
  }
  PlayerFree(object->name);
  CharacterDictionary::Release(object->character);
  // The object was built by placement new in a pool block, so its destructor is called by hand
  // before the block goes back.
  object->~PlacedObject();
  objectPool_.Free(object);
  --objectCount_;
}

// States 2 and 4 share mask 2, so going between them changes no child. Removal is a full pass of
// its own before placing: a new object lands in front of an old one at the same depth, and a later
// RemoveObject would take the new one.
void DisplayList::SetButtonState(PlacedObject* button, int state) {
  static constexpr int kStateMasks[5] = {0, 1, 2, 4, 2};
  if (!button || state < 0 || state > 4 || button->buttonState == state) return;
  int oldMask = kStateMasks[button->buttonState], newMask = kStateMasks[state];
  button->buttonState = state;
  ReadButtonRecords(button, oldMask, newMask, false);
  ReadButtonRecords(button, oldMask, newMask, true);
}

void DisplayList::ReadButtonRecords(PlacedObject* button, int oldMask, int newMask, bool placing) {
  const CharacterEntry* entry = button->character;
  if (!entry || !entry->data) return;
  bool second = entry->tagCode == 34;
  TagReader records(entry->data.data, 0, entry->data.length);
  TagReader cxforms(entry->buttonCxform.data, 0, entry->buttonCxform.length);
  if (second) records.Skip(2);
  MovieStream* movie = entry->movie;
  while (!records.AtEnd()) {
    int flags = records.ReadU8();
    if (flags == 0) break;
    uint16_t id = records.ReadU16();
    // Record depths are relative to the button: 3 in a button at depth 10 gives 13.
    uint16_t depth = static_cast<uint16_t>(records.ReadU16() + button->depth);
    FixedMatrix matrix = records.ReadMatrix();
    ColorXform cxform;
    // The transform is read even for a record that is not shown, or the reads for later records
    // would start at the wrong place.
    if (second) cxform = records.ReadCxform(true);
    else if (entry->buttonCxform) cxform = cxforms.ReadCxform(false);
    bool inOld = flags & oldMask, inNew = flags & newMask;
    if (!placing && inOld && !inNew) RemoveObject(button, depth);
    if (placing && inNew && !inOld && movie) {
      PlaceInfo info;
      info.flags = kPlaceCharacter | kPlaceMatrix | kPlaceCxform;
      info.character = movie->FindCharacter(id);
      info.depth = depth;
      info.matrix = matrix;
      info.cxform = cxform;
      if (info.character) PlaceObject(button, info);
    }
  }
}

}  // namespace vimbo
