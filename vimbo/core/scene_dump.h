#pragma once
// A text picture of a player's state: the movie timeline, then the display
// list tree with each object's character, transform, bounds and (for sprites)
// its timeline. Golden-file tests compare it frame by frame.

#include <string>

namespace vimbo {

class MoviePlayer;

std::string DumpScene(MoviePlayer& player);

}  // namespace vimbo
