/*
 * Turns cursor handles into SDL cursors, made on first request and owned by the cache until
 * clear() frees them. A handle's own picture comes first; without a usable one, its shape selects
 * a system cursor.
 */
#include "sdl/SdlCursors.h"

namespace plat::sdl {

SDL_Cursor* CursorCache::cursorFor(HCURSOR cursor) {
  auto it = made_.find(cursor);
  if (it != made_.end()) return it->second;
  SDL_Cursor* made = nullptr;
  CursorImage image;
  if (getCursorImage(cursor, &image) && image.width > 0 && image.height > 0) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(image.argb.data(), image.width, image.height, 32,
                                                              image.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (surface) {
      made = SDL_CreateColorCursor(surface, image.hotSpot.x, image.hotSpot.y);
      // The SDL cursor keeps its own copy, so the surface and the pixels it borrows from image can
      // go.
      SDL_FreeSurface(surface);
    }
  } else {
    SDL_SystemCursor id = SDL_SYSTEM_CURSOR_ARROW;
    switch (cursorShape(cursor)) {
      case CursorShape::Hand: id = SDL_SYSTEM_CURSOR_HAND; break;
      case CursorShape::Wait: id = SDL_SYSTEM_CURSOR_WAIT; break;
      case CursorShape::IBeam: id = SDL_SYSTEM_CURSOR_IBEAM; break;
      case CursorShape::Arrow: break;
      case CursorShape::None: return nullptr;
    }
    made = SDL_CreateSystemCursor(id);
  }
  // A failure is not cached, so the next request tries again.
  if (made) made_[cursor] = made;
  return made;
}

void CursorCache::clear() {
  for (auto& [handle, cursor] : made_) SDL_FreeCursor(cursor);
  made_.clear();
}

}  // namespace plat::sdl
