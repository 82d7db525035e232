#pragma once
// One text field of the styled text: its style values (changeable), its
// colours, its text and the wrapped lines laid out for the last rectangle.

#include <cstdint>
#include <string>
#include <vector>

#include "duvo/core/xColor.h"
#include "duvo/core/xRect.h"

// Second colour meaning "no background box".
inline constexpr xColor kNoBoxColor{0xFC, 0xFD, 0xFE};
// The caret mark inside a text.
constexpr char kCaretMark = 127;

struct WrappedLine {
  std::string text;
  int words = 0;
};

struct TextField {
  int16_t id = 0;
  int16_t family = 2;
  int16_t sizes[4] = {12, 11, 10, 9};
  int16_t alignment = 0;
  int16_t spacing = 80;
  int16_t maxLines = 1;
  int16_t maxLength = 100;
  int16_t slot = 0;
  xColor colors[8];
  int16_t redraw = 0;
  int16_t sizeInUse = 0;
  // Bytes the wrapped lines may take: text length + 99.
  int16_t wrapRoom = 99;
  // The text. Held in a string sized from the text itself, so no length of
  // text can outgrow its buffer.
  std::string text;
  // The wrapped lines, valid while `wrapped` is set.
  std::vector<WrappedLine> lines;
  bool wrapped = false;
  bool wrappedItalic = false;
  bool lastRenderItalic = false;
  xColor textColor;
  xColor secondColor;
  xRect layoutRect;
  xRect textBounds;
  xRect cachedRect;
  xRect drawnBounds;

  // Forgets the wrapped lines: any change of what the layout depends on.
  void DropLines() {
    wrapped = false;
    lines.clear();
  }
};
