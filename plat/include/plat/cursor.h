#pragma once
// Mouse cursors: the system's arrow, hand (pointing finger) and wait cursors
// as handles, and the cursor currently set. The show-cursor counter is in
// display.h. A backend that shows a real pointer asks currentCursorShape().

#include <cstdint>
#include <vector>

#include "plat/window.h"

namespace plat {

constexpr uintptr_t IDC_ARROW = 32512;
constexpr uintptr_t IDC_IBEAM = 32513;
constexpr uintptr_t IDC_WAIT = 32514;
constexpr uintptr_t IDC_HAND = 32649;

enum class CursorShape { None, Arrow, IBeam, Wait, Hand };

// A system cursor (instance null, id IDC_*); the same handle every time, never
// destroyed. Null for another instance or an unknown id (module cursors are not
// provided).
HCURSOR loadCursor(HINSTANCE instance, uintptr_t id);
// Makes the cursor current (null hides it) and returns the previous one; thread-safe.
HCURSOR setCursor(HCURSOR cursor);
HCURSOR getCursor();
CursorShape cursorShape(HCURSOR cursor);
CursorShape currentCursorShape();

// The picture of a cursor or icon made from an image (module resources):
// 0xAARRGGBB pixels, top row first, and a cursor's hot spot.
struct CursorImage {
  int width = 0;
  int height = 0;
  POINT hotSpot;
  std::vector<uint32_t> argb;
};
// False for the system cursors (they have shapes, not pictures) and stale handles.
bool getCursorImage(HCURSOR cursor, CursorImage* image);

}  // namespace plat
