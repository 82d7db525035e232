// Buffers the system libraries keep for the life of the process, not leaks
// of the shell's: glibc's dlerror() text of a thread that ended, and the
// D-Bus client that SDL starts. Read only by a sanitizer build.
extern "C" const char* __lsan_default_suppressions() { return "leak:_dlerror_run\nleak:libdbus-1.so\n"; }
