/*
 * Carries out one tag for Timeline::DispatchTag, which has read the header and, when the handler
 * returns, moves the reader to the tag's end, so a handler may leave bytes unread. Definition tags
 * go to the movie, which the timelines of its sprites share; placement tags act on this timeline.
 * Errors are not returned from here: DispatchTag reports streamError afterwards.
 */
#include "vimbo/core/display_list.h"
#include "vimbo/core/movie_player.h"
#include "vimbo/core/movie_stream.h"
#include "vimbo/core/swf_tags.h"
#include "vimbo/core/tag_handlers.h"
#include "vimbo/core/timeline.h"

namespace vimbo {

void Timeline::RunTagHandler(int code) {
  MovieStream& movie = *owner;
  TagReader& r = reader;
  MoviePlayer* player = movie.player;
  switch (code) {
    case kTagEnd:
      // The End tag itself still counts as handled; the next DispatchTag sees this flag and
      // returns kDispatchEnded, until Rewind clears it.
      ended = true;
      break;
    case kTagShowFrame:
      // frame starts at -1, so the first ShowFrame makes it 0. DispatchUntil ends its loop on this
      // count.
      ++frame;
      break;
    case kTagDefineShape:
    case kTagDefineShape2:
    case kTagDefineShape3:
      HandleDefineShape(movie, r, code);
      break;
    case kTagFreeCharacter: {
      uint16_t id = r.ReadU16();
      // A freed sound character stops playing first.
      if (player) player->StopCharacterSounds(id);
      movie.FreeCharacter(id);
      break;
    }
    case kTagPlaceObject:
      HandlePlaceObject(*this, r);
      break;
    case kTagRemoveObject:
      HandleRemoveObject(*this, r, true);
      break;
    case kTagRemoveObject2:
      HandleRemoveObject(*this, r, false);
      break;
    case kTagDefineBits:
    case kTagDefineBitsLossless:
    case kTagDefineBitsJpeg2:
    case kTagDefineBitsJpeg3:
    case kTagDefineBitsLossless2:
      HandleDefineBits(movie, r, code);
      break;
    case kTagDefineButton:
    case kTagDefineButton2:
      HandleDefineButton(movie, r, code);
      break;
    case kTagJpegTables:
      HandleJpegTables(movie, r);
      break;
    case kTagSetBackgroundColor:
      if (displayList) displayList->SetBackground(r.ReadColor(false), 1);
      break;
    case kTagDefineFont:
    case kTagDefineFont2:
      HandleDefineFont(movie, r, code);
      break;
    case kTagDefineText:
    case kTagDefineText2:
      HandleDefineText(movie, r, code);
      break;
    case kTagDoAction:
      // Queued with its timeline, not run here. A seek passes over it, so skipped frames rebuild
      // the display without their actions.
      if (!seeking && displayList) displayList->actionQueue.Push({r.Here(), r.Remaining()}, this);
      break;
    case kTagDefineFontInfo:
      HandleDefineFontInfo(movie, r);
      break;
    case kTagDefineSound:
      HandleDefineSound(movie, r, code);
      break;
    case kTagStartSound:
      if (!seeking && !streamChannel) HandleStartSound(*this, r);
      break;
    case kTagDefineButtonSound:
    case kTagDefineButtonCxform:
      HandleButtonExtra(movie, r, code);
      break;
    case kTagSoundStreamHead:
    case kTagSoundStreamHead2:
      HandleSoundStreamHead(*this, r);
      break;
    case kTagSoundStreamBlock:
      // The mask keeps the format's high four bits: 0x2B gives 0x20 and may start, 0x4B gives 0x40
      // and may not.
      if (!seeking && !streamChannel && player && playing && player->timerRunning &&
          (streamSound.format & 0xF0) <= 0x30) {
        player->StartStreamSound(*this);
      }
      break;
    case kTagPlaceObject2:
      HandlePlaceObject2(*this, r);
      break;
    case kTagDefineSprite:
      HandleDefineSprite(movie, r, code);
      break;
    case kTagFrameLabel:
      // Covers the rest of the tag, so a reader of label must respect its length.
      label = {r.Here(), r.Remaining()};
      break;
    case kTagDefineMorphShape:
      HandleDefineMorphShape(movie, r, code);
      break;
    default:
      break;
  }
}

}  // namespace vimbo
