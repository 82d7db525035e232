/*
 * Executes the action lists queued by timelines and resolves the paths that SetTarget names.
 * RunActions makes one pass: it pops lists and hands them to ExecuteList, then passes the GetURL
 * requests gathered on the way to the host and frees their strings. ExecuteList walks the records
 * of one list and applies them to the current target, which is the list's own timeline until
 * SetTarget picks another through ResolveTargetPath. CountAction ends the pass once too many
 * actions have run.
 */
#include <cstring>

#include "vimbo/core/movie_player.h"
#include "vimbo/core/player_memory.h"
#include "vimbo/core/swf_tags.h"
#include "vimbo/core/tag_reader.h"

namespace vimbo {
namespace {

unsigned char Upper(unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c; }

// The segment ends at length, not at a null, so the name must end there too: "boxes" does not
// match the segment "box".
bool SegmentEquals(const char* name, const char* segment, int length) {
  for (int i = 0; i < length; ++i) {
    if (!name[i] || Upper(name[i]) != Upper(segment[i])) return false;
  }
  return name[length] == 0;
}

}  // namespace

int MoviePlayer::LevelNumber(const char* segment, int length) {
  static const char kPrefix[] = "_LEVEL";
  if (length < 6) return -1;
  for (int i = 0; i < 6; ++i)
    if (Upper(segment[i]) != kPrefix[i]) return -1;
  int value = 0;
  for (int i = 6; i < length && segment[i] >= '0' && segment[i] <= '9'; ++i) {
    value = value * 10 + (segment[i] - '0');
    // The cap keeps value * 10 within an int however many digits follow; "_level" without digits
    // gives 0.
    if (value > 1000000) value = 1000000;
  }
  return value;
}

Timeline* MoviePlayer::ResolveTargetPath(PlacedObject* from, const char* path) {
  if (!from || !path) return nullptr;
  PlacedObject* object = from;
  const char* p = path;
  bool absolute = *p == '/';
  if (absolute) {
    ++p;
    while (object->parent && object->parent != &scene.root) object = object->parent;
  }
  // "/" alone names the top; otherwise every '/' separates two segments, so
  // "a//b" and "box/" hold an empty segment, which names nothing.
  bool first = true;
  bool more = *p != 0;
  while (more) {
    const char* segment = p;
    int length = 0;
    while (p[length] && p[length] != '/' && length < 127) ++length;
    // A segment longer than 127 characters is cut; the rest begins the next one.
    p += length;
    // A slash leaves more set even at the end of the path, so "box/" makes another pass, finds
    // length 0 and returns null.
    if (*p == '/') {
      ++p;
    } else {
      more = *p != 0;
    }
    bool isFirst = first;
    first = false;
    if (length == 0) return nullptr;
    if (isFirst && !absolute) {
      int level = LevelNumber(segment, length);
      if (level >= 0) {
        MovieStream* layer = level == 0 ? static_cast<MovieStream*>(this) : nullptr;
        if (!layer || !layer->placedObject) return nullptr;
        object = layer->placedObject;
        continue;
      }
    }
    if (length == 2 && segment[0] == '.' && segment[1] == '.') {
      object = object->parent;
      // The objects directly under the root are the top; ".." from one of them names nothing.
      if (!object || object == &scene.root) return nullptr;
      continue;
    }
    PlacedObject* child = object->firstChild;
    while (child && !(child->IsSprite() && child->name && child->name[0] && SegmentEquals(child->name, segment, length)))
      child = child->nextSibling;
    if (!child) return nullptr;
    object = child;
  }
  return object->timeline;
}

void MoviePlayer::RunActions() {
  if (!started) return;
  ActionQueue& queue = scene.actionQueue;
  if (actionLimitReached) {
    queue.Clear();
    return;
  }
  if (actionNesting > 0) return;
  // Also holds off FrameTick, so no timeline is stepped from outside while a list runs.
  actionNesting = 1;
  actionWork = 0;
  char* urls[2 * kMaxGetUrlsPerPass] = {};
  int urlCount = 0;
  MovieSpan list;
  uint32_t slot = 0;
  while (!actionLimitReached && queue.Pop(list, slot)) {
    if (list) ExecuteList(list, slot, urls, urlCount);
    if (actionLimitReached) break;
    queue.Next();
  }
  queue.setTargetActive = false;
  queue.setTargetTimeline = nullptr;
  actionNesting = 0;
  // Requests go out with actionNesting back at 0, so a host that calls into the player from here
  // is not refused as nested.
  for (int i = 0; i < urlCount; ++i) {
    if (urls[2 * i] && urls[2 * i + 1] && host()) host()->HandleGetURL(urls[2 * i], urls[2 * i + 1]);
  }
  for (int i = 0; i < 2 * urlCount; ++i) PlayerFree(urls[i]);
}

void MoviePlayer::ExecuteList(MovieSpan list, uint32_t slot, char** urls, int& urlCount) {
  ActionQueue& queue = scene.actionQueue;
  queue.setTargetActive = false;
  queue.setTargetTimeline = nullptr;
  TagReader r(list.data, 0, list.length);
  int skip = 0;
  while (!r.AtEnd()) {
    int code = r.ReadU8();
    if (code == kActionEnd) break;
    int32_t bodyLength = code >= 0x80 ? r.ReadU16() : 0;
    int32_t bodyStart = r.pos;
    // The main reader moves past the body before the action runs, so an unknown code or a partly
    // read body cannot misplace the next record. For bytes 81 02 00 05 00 the body spans positions
    // 3 to 5 and r stands at 5.
    r.Skip(bodyLength);
    TagReader body(list.data, bodyStart, r.pos);
    if (skip > 0) {
      // Skipped records are parsed for their length but not counted as actions.
      --skip;
      continue;
    }
    // Looked up afresh for each record. A SetTarget that resolved to nothing stays active with a
    // null timeline, so later timeline actions do nothing instead of falling back to the list's
    // own timeline.
    Timeline* target = queue.setTargetActive ? queue.setTargetTimeline : queue.TargetAt(slot);
    switch (code) {
      case kActionNextFrame:
        if (target) target->GotoFrame(target->frame + 1);
        break;
      case kActionPreviousFrame:
        if (target) target->GotoFrame(target->frame - 1 > 0 ? target->frame - 1 : 0);
        break;
      case kActionPlay:
        if (target) target->Play();
        break;
      case kActionStop:
        if (target) target->Stop();
        break;
      case kActionToggleQuality:
        highQuality = !highQuality;
        UpdateLayout(2);
        break;
      case kActionStopSounds:
        StopAllSounds();
        break;
      case kActionGotoFrame: {
        int frameNumber = body.ReadU16();
        if (target) target->GotoFrame(frameNumber);
        break;
      }
      case kActionGetUrl:
        if (urlCount < kMaxGetUrlsPerPass) {
          // Copied because the host receives them after the pass; requests beyond
          // kMaxGetUrlsPerPass are dropped.
          urls[2 * urlCount] = body.ReadStringCopy();
          urls[2 * urlCount + 1] = body.ReadStringCopy();
          ++urlCount;
        }
        break;
      case kActionWaitForFrame: {
        int frameNumber = body.ReadU16();
        // The skip counts records, not bytes: with 4 frames loaded and frame 5 awaited, a count of
        // 2 passes over the next two records.
        if (target && target->owner && target->owner->framesLoaded < frameNumber) skip = body.ReadU8();
        break;
      }
      case kActionSetTarget: {
        const char* path = body.ReadStringInPlace();
        if (!*path) {
          queue.setTargetActive = false;
          queue.setTargetTimeline = nullptr;
        } else {
          // Paths start from the list's own timeline, so a second SetTarget is not relative to the
          // first.
          Timeline* entryTimeline = queue.TargetAt(slot);
          queue.setTargetActive = true;
          queue.setTargetTimeline = entryTimeline ? ResolveTargetPath(entryTimeline->placedObject, path) : nullptr;
        }
        break;
      }
      case kActionGoToLabel: {
        const char* text = body.ReadStringInPlace();
        if (target) {
          int frameNumber = target->FindLabel(text);
          if (frameNumber >= 0) target->GotoFrame(frameNumber);
        }
        break;
      }
      default:
        break;
    }
    CountAction();
    if (actionLimitReached) return;
  }
}

}  // namespace vimbo
