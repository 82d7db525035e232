#pragma once
// SDL key events to virtual keys and set-1 scan codes (SDL backend only).

#include <SDL2/SDL.h>

#include "plat/types.h"

namespace plat::sdl {

struct MappedKey {
  UINT virtualKey = 0;  // 0: no virtual key for it
  BYTE scanCode = 0;
  bool extended = false;
};

// The character keys follow the layout (the key's unshifted character);
// keys the layout gives other characters fall back to their place on a US
// keyboard, and the keypad follows Num Lock, as keyboards do.
MappedKey mapKey(const SDL_Keysym& key);

}  // namespace plat::sdl
