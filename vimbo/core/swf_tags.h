/*
 * Names the numeric codes by which tags and actions are told apart in movie bytes.
 */
#pragma once
// Tag and action codes of the SWF format that the player acts on.

namespace vimbo {

// These values are fixed by the file format, so they must not be renumbered; the gaps are codes
// without a name here. A code is the upper ten bits of a tag header: 0x0040 >> 6 is 1,
// kTagShowFrame.
enum SwfTag : int {
  kTagEnd = 0,
  kTagShowFrame = 1,
  kTagDefineShape = 2,
  kTagFreeCharacter = 3,
  kTagPlaceObject = 4,
  kTagRemoveObject = 5,
  kTagDefineBits = 6,
  kTagDefineButton = 7,
  kTagJpegTables = 8,
  kTagSetBackgroundColor = 9,
  kTagDefineFont = 10,
  kTagDefineText = 11,
  kTagDoAction = 12,
  kTagDefineFontInfo = 13,
  kTagDefineSound = 14,
  kTagStartSound = 15,
  kTagDefineButtonSound = 17,
  kTagSoundStreamHead = 18,
  kTagSoundStreamBlock = 19,
  kTagDefineBitsLossless = 20,
  kTagDefineBitsJpeg2 = 21,
  kTagDefineShape2 = 22,
  kTagDefineButtonCxform = 23,
  kTagPlaceObject2 = 26,
  kTagRemoveObject2 = 28,
  kTagDefineShape3 = 32,
  kTagDefineText2 = 33,
  kTagDefineButton2 = 34,
  kTagDefineBitsJpeg3 = 35,
  kTagDefineBitsLossless2 = 36,
  kTagDefineSprite = 39,
  kTagFrameLabel = 43,
  kTagSoundStreamHead2 = 45,
  kTagDefineMorphShape = 46,
  kTagDefineFont2 = 48,
};

// In SWF, actions from 0x80 up are followed by a 16-bit length and data, while lower codes stand
// alone.
enum SwfAction : int {
  kActionEnd = 0x00,
  kActionNextFrame = 0x04,
  kActionPreviousFrame = 0x05,
  kActionPlay = 0x06,
  kActionStop = 0x07,
  kActionToggleQuality = 0x08,
  kActionStopSounds = 0x09,
  kActionGotoFrame = 0x81,
  kActionGetUrl = 0x83,
  kActionWaitForFrame = 0x8A,
  kActionSetTarget = 0x8B,
  kActionGoToLabel = 0x8C,
};

}  // namespace vimbo
