// The application of a build without the game client (the core's own tests
// and test builds of the library): the stand-in. Zantor.so links the game
// client's objects, whose CreateGameClient is found first, so this file is
// never taken from the archive there.
#include "game/core/StandInApplication.h"

XApplication* CreateGameClient() { return new StandInApplication; }
