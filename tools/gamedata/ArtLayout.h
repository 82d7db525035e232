#pragma once
// The layout the drawing script draws from: every frame of every picture
// with its size, its place in its run, the run's look and colours, and the
// text fields the game draws over it (rectangle, colours and sizes of the
// field's style), plus the built-in palette the pictures are made in.

#include <string>

#include "GameDataTable.h"

namespace gamedata {

// The layout as JSON.
std::string ArtLayoutJson(const Table& table);
// Where the drawing script puts frame `frame` of picture `id`.
std::string ArtFramePath(const std::string& folder, int id, int frame);

}  // namespace gamedata
