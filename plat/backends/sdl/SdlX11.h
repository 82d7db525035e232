#pragma once
// What the SDL2 backend asks of the X server itself, beyond SDL: X errors
// kept from ending the program, the X window of a screen window and its
// destruction from outside, and the program whose window has the keyboard.
// Without X (another video driver, or built without Xlib) each does nothing.
#include <SDL2/SDL.h>

#include <cstdint>

#include "plat/types.h"

namespace plat::sdl {

// Xlib's own answer to an X error ends the process. A window of ours that
// another program destroyed makes SDL's next calls on it fail; such an error
// is traced and the program goes on. Call once SDL's video is initialised.
void keepXErrorsFromEndingTheProgram();

// Asks SDL to pass the X events on (SDL_SYSWMEVENT), for destroyedXWindow.
void watchXEvents();

// The X window an SDL window shows on (0 when not on X).
uint64_t xWindowOf(SDL_Window* window);

// The X window an SDL_SYSWMEVENT says was destroyed (0 for any other event).
uint64_t destroyedXWindow(const SDL_Event& event);

// Whether a window manager manages the screen (it names its check window on
// the root, as the desktop's window managers do).
bool windowManagerRuns();

// When the keyboard is in a window that is not this process's: true, with
// its top-level X window and its process (0 when the window names none).
bool foreignKeyboardFocus(DWORD* process, uint64_t* window);

}  // namespace plat::sdl
