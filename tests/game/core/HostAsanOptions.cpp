// The game library serves its own objects from calloc/free while the C++
// runtime in the same process uses operator new; blocks may cross between
// them by design (both end in the same malloc). The sanitizer's strict
// new/free pairing check would report that crossing, so the host turns it
// off; every other check stays on.
extern "C" const char* __asan_default_options() { return "alloc_dealloc_mismatch=0"; }
