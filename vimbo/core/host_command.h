#pragma once
// The one GetURL request a host acts on itself: the FSCommand "allowscale",
// which chooses between scaling the movie to the window (show all) and
// drawing it at its own size (no scale). The play window and the headless
// player both answer it here.

#include "vimbo/core/movie_player.h"

namespace vimbo {

// Applies "FSCommand:allowscale" (letters in any case) to the player's scale
// mode and lays the view out again; true when the request was that command.
bool ApplyHostCommand(MoviePlayer& player, const char* url, const char* target);

}  // namespace vimbo
