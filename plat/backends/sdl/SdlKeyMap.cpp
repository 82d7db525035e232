/*
 * Turns an SDL key into a virtual key, a set-1 scan code and an extended flag. mapKey tries the
 * keypad table first, then the layout's keycode, then the key's physical position; a helper that
 * has no match answers 0 or false, which hands the key to the next one. Outside the keypad, the
 * scan code is looked up from the virtual key found, and the right-hand modifiers are corrected
 * last. No state is kept between calls.
 */
#include "sdl/SdlKeyMap.h"

#include "plat/input.h"
#include "plat/keys.h"

namespace plat::sdl {
namespace {

// Returns 0 for a keycode it doesn't know, which mapKey takes as the cue to try the position. The
// ranges rest on SDL's codes being consecutive: SDLK_c is SDLK_a + 2, so it gives 'A' + 2, which
// is 'C'.
UINT fromKeycode(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<UINT>('A' + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<UINT>('0' + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return VK_F1 + static_cast<UINT>(k - SDLK_F1);
  // SDL's codes for F13 and up don't follow on from F12, so they need their own base: SDLK_F14
  // gives VK_F1 + 12 + 1.
  if (k >= SDLK_F13 && k <= SDLK_F24) return VK_F1 + 12 + static_cast<UINT>(k - SDLK_F13);
  switch (k) {
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_RETURN: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_SEMICOLON: return VK_OEM_1;
    case SDLK_EQUALS: return VK_OEM_PLUS;
    case SDLK_COMMA: return VK_OEM_COMMA;
    case SDLK_MINUS: return VK_OEM_MINUS;
    case SDLK_PERIOD: return VK_OEM_PERIOD;
    case SDLK_SLASH: return VK_OEM_2;
    case SDLK_BACKQUOTE: return VK_OEM_3;
    case SDLK_LEFTBRACKET: return VK_OEM_4;
    case SDLK_BACKSLASH: return VK_OEM_5;
    case SDLK_RIGHTBRACKET: return VK_OEM_6;
    case SDLK_QUOTE: return VK_OEM_7;
    case SDLK_LESS: return VK_OEM_102;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    // Left and right share one virtual key here; mapKey puts the side back from the scancode.
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    case SDLK_LGUI: return VK_LWIN;
    case SDLK_RGUI: return VK_RWIN;
    case SDLK_APPLICATION: return VK_APPS;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDLK_SCROLLLOCK: return VK_SCROLL;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_PRINTSCREEN: return VK_SNAPSHOT;
    default: return 0;
  }
}

// The key's place on a US keyboard, for characters the layout names otherwise.
UINT fromScancode(SDL_Scancode s) {
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return static_cast<UINT>('A' + (s - SDL_SCANCODE_A));
  // SDL orders the digit row 1 to 9 and then 0, so 0 can't join this range and has its own case
  // below. A key in the place of 1 whose keycode is an ampersand ends up here and gives '1'.
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9) return static_cast<UINT>('1' + (s - SDL_SCANCODE_1));
  switch (s) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_SEMICOLON: return VK_OEM_1;
    case SDL_SCANCODE_EQUALS: return VK_OEM_PLUS;
    case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
    case SDL_SCANCODE_MINUS: return VK_OEM_MINUS;
    case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH: return VK_OEM_2;
    case SDL_SCANCODE_GRAVE: return VK_OEM_3;
    case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_4;
    case SDL_SCANCODE_BACKSLASH: return VK_OEM_5;
    case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_6;
    case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
    case SDL_SCANCODE_NONUSBACKSLASH: return VK_OEM_102;
    default: return 0;
  }
}

// Keypad keys: digits with Num Lock on, else the navigation keys printed on them.
bool fromKeypad(SDL_Scancode s, bool numLock, MappedKey* out) {
  // Num Lock changes only the virtual key; the scan code belongs to the physical key and stays the
  // same.
  struct Pad {
    SDL_Scancode code;
    BYTE scan;
    UINT withNumLock;
    UINT withoutNumLock;
  };
  static const Pad pads[] = {
      {SDL_SCANCODE_KP_0, 0x52, VK_NUMPAD0 + 0, VK_INSERT}, {SDL_SCANCODE_KP_1, 0x4F, VK_NUMPAD0 + 1, VK_END},
      {SDL_SCANCODE_KP_2, 0x50, VK_NUMPAD0 + 2, VK_DOWN},   {SDL_SCANCODE_KP_3, 0x51, VK_NUMPAD0 + 3, VK_NEXT},
      {SDL_SCANCODE_KP_4, 0x4B, VK_NUMPAD0 + 4, VK_LEFT},   {SDL_SCANCODE_KP_5, 0x4C, VK_NUMPAD0 + 5, VK_CLEAR},
      {SDL_SCANCODE_KP_6, 0x4D, VK_NUMPAD0 + 6, VK_RIGHT},  {SDL_SCANCODE_KP_7, 0x47, VK_NUMPAD0 + 7, VK_HOME},
      {SDL_SCANCODE_KP_8, 0x48, VK_NUMPAD0 + 8, VK_UP},     {SDL_SCANCODE_KP_9, 0x49, VK_NUMPAD0 + 9, VK_PRIOR},
      {SDL_SCANCODE_KP_PERIOD, 0x53, VK_DECIMAL, VK_DELETE},
  };
  // A match is never marked extended, even as a navigation key: keypad 7 without Num Lock is
  // VK_HOME with 0x47 and the flag off, which tells it from the separate Home key.
  for (const Pad& pad : pads) {
    if (pad.code != s) continue;
    *out = MappedKey{numLock ? pad.withNumLock : pad.withoutNumLock, pad.scan, false};
    return true;
  }
  // These keys ignore Num Lock. Divide and Enter share their scan codes with the main slash and
  // Return keys, so the extended flag is what sets them apart.
  switch (s) {
    case SDL_SCANCODE_KP_DIVIDE: *out = MappedKey{VK_DIVIDE, 0x35, true}; return true;
    case SDL_SCANCODE_KP_MULTIPLY: *out = MappedKey{VK_MULTIPLY, 0x37, false}; return true;
    case SDL_SCANCODE_KP_MINUS: *out = MappedKey{VK_SUBTRACT, 0x4A, false}; return true;
    case SDL_SCANCODE_KP_PLUS: *out = MappedKey{VK_ADD, 0x4E, false}; return true;
    case SDL_SCANCODE_KP_ENTER: *out = MappedKey{VK_RETURN, 0x1C, true}; return true;
    default: return false;
  }
}

}  // namespace

MappedKey mapKey(const SDL_Keysym& key) {
  MappedKey mapped;
  // The keypad goes first because its result is already complete; looking its scan code up by
  // virtual key would lose which of two keys was pressed.
  if (fromKeypad(key.scancode, (key.mod & KMOD_NUM) != 0, &mapped)) return mapped;
  mapped.virtualKey = fromKeycode(key.sym);
  // The layout wins where it knows the key: a key in the US Q position that types "a" becomes 'A',
  // not 'Q'.
  if (!mapped.virtualKey) mapped.virtualKey = fromScancode(key.scancode);
  if (!mapped.virtualKey) return mapped;
  // Needs the final virtual key, so it must come after both lookups.
  mapped.scanCode = scanCodeOfKey(mapped.virtualKey, &mapped.extended);
  // The right-hand modifiers are the extended ones.
  if (key.scancode == SDL_SCANCODE_RCTRL || key.scancode == SDL_SCANCODE_RALT) mapped.extended = true;
  // Right Shift differs from left by its own scan code, not by the extended flag.
  if (key.scancode == SDL_SCANCODE_RSHIFT) mapped.scanCode = 0x36;
  return mapped;
}

}  // namespace plat::sdl
