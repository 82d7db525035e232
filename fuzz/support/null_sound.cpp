// Linked into every fuzz target: sound goes to the null device, whatever the
// machine has, so a target that plays sound exercises its decoders on a
// machine without a sound card as well (the choice is made at first use).
#include <cstdlib>

namespace {

const bool kNullSoundChosen = [] { return ::setenv("ZEV_AUDIO", "null", 1) == 0; }();

}  // namespace
