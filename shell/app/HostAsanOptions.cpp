// The game library serves its own objects from calloc/free while the shell
// uses operator new, and blocks cross between the two by design (both end in
// the same malloc). A sanitizer build of the program turns off the strict
// new/free pairing check that would report that crossing; every other check
// stays on. Without a sanitizer the function is never called.
extern "C" const char* __asan_default_options() { return "alloc_dealloc_mismatch=0"; }
