#pragma once
// Handlers of the tags a timeline dispatches. Each reads its tag through the
// given reader (bounded by the tag's end); the dispatcher puts the reader at
// the tag end afterwards.

#include "vimbo/core/tag_reader.h"

namespace vimbo {

class MovieStream;
class Timeline;

// Character definitions (the dictionary side).
void HandleDefineShape(MovieStream& movie, TagReader& r, int code);
void HandleDefineMorphShape(MovieStream& movie, TagReader& r, int code);
void HandleDefineBits(MovieStream& movie, TagReader& r, int code);
void HandleDefineButton(MovieStream& movie, TagReader& r, int code);
void HandleButtonExtra(MovieStream& movie, TagReader& r, int code);
void HandleDefineFont(MovieStream& movie, TagReader& r, int code);
void HandleDefineFontInfo(MovieStream& movie, TagReader& r);
void HandleDefineText(MovieStream& movie, TagReader& r, int code);
void HandleDefineSound(MovieStream& movie, TagReader& r, int code);
void HandleDefineSprite(MovieStream& movie, TagReader& r, int code);
void HandleJpegTables(MovieStream& movie, TagReader& r);

// Sound tags a timeline (or its streaming sound's read-ahead) passes.
// StartSound: the event sound of a sound character (nothing for other ids).
void HandleStartSound(Timeline& timeline, TagReader& r);
void HandleSoundStreamHead(Timeline& timeline, TagReader& r);

// Display list changes by the timeline's own tags.
void HandlePlaceObject(Timeline& timeline, TagReader& r);
void HandlePlaceObject2(Timeline& timeline, TagReader& r);
void HandleRemoveObject(Timeline& timeline, TagReader& r, bool withCharacterId);

}  // namespace vimbo
