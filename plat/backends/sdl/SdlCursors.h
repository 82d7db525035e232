#pragma once
// SDL cursors for plat's cursor handles: the system shapes, and the pictures
// of cursors loaded from module resources (SDL backend only; SDL thread).

#include <SDL2/SDL.h>

#include <map>

#include "plat/cursor.h"

namespace plat::sdl {

class CursorCache {
 public:
  CursorCache() = default;
  CursorCache(const CursorCache&) = delete;
  CursorCache& operator=(const CursorCache&) = delete;
  ~CursorCache() { clear(); }
  // The SDL cursor showing this handle; null when it shows nothing.
  SDL_Cursor* cursorFor(HCURSOR cursor);
  void clear();

 private:
  std::map<HCURSOR, SDL_Cursor*> made_;
};

}  // namespace plat::sdl
