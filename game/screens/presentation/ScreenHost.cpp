/*
 * Hands out the installed host or a static default, so callers of GetScreenHost need no null test.
 */
#include "game/screens/presentation/ScreenHost.h"

#include "game/core/GameClientServices.h"

namespace {
ScreenHost defaultHost;
ScreenHost* installed = nullptr;
}  // namespace

void ScreenHost::Close() { GetGameClientServices()->SetQuitRequested(1); }

ScreenHost* GetScreenHost() { return installed ? installed : &defaultHost; }

void SetScreenHost(ScreenHost* host) { installed = host; }
