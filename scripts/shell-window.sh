# Where ZEVshell shows itself and plays its sound (sourced, not run):
# a real window where the machine has a display, real sound where it has a
# sound device; without one the shell and the game play to the null device,
# silently on the wall clock, as scripts/run-game does. $1 names the caller
# in its message.
choose_window_and_sound() {
  if [[ -e /dev/snd ]]; then
    export ZEV_AUDIO=${ZEV_AUDIO:-sdl}
  else
    export ZEV_AUDIO=${ZEV_AUDIO:-null}
  fi
  if [[ -n ${DISPLAY:-}${WAYLAND_DISPLAY:-} ]]; then
    export ZEV_DISPLAY=${ZEV_DISPLAY:-sdl}
  else
    echo "$1: no display here (DISPLAY is not set); the shell runs headless. Ctrl-C ends it."
    export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
  fi
}
