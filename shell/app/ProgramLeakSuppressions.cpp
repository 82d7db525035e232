// Buffers the system libraries keep for the life of the process, not leaks
// of the shell's: glibc's dlerror() text of a thread that ended, the D-Bus
// client that SDL starts, and the list of sound devices SDL keeps once it was
// asked for it. Read only by a sanitizer build.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:_dlerror_run\nleak:libdbus-1.so\nleak:SDL_GetNumAudioDevices\nleak:libSDL2-2.0.so\n";
}
