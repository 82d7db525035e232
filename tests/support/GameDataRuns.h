#pragma once
// Where the game data's table (resources/gamedata/GameData.table) draws a
// frame run: tests that click or read a control by its place on the screen
// take it from there, so that they follow the art when it moves.

#include <cstdio>
#include <fstream>
#include <string>

namespace zevtest {

struct RunRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// The rectangle of the run that starts at frame `first` in the SRF file
// `srf` (a part of its path, "FaceOff.srf"); false when the table has none.
inline bool GameDataRun(const std::string& srf, int first, RunRect* rect) {
  std::ifstream lines(std::string(ZEV_TEST_SOURCE_DIR) + "/resources/gamedata/GameData.table");
  bool inside = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("srf ", 0) == 0) inside = line.find(srf) != std::string::npos;
    int frame = 0, count = 0;
    RunRect r;
    if (inside && std::sscanf(line.c_str(), "run %d %d %d %d %d %d", &frame, &count, &r.left, &r.top, &r.right,
                              &r.bottom) == 6 &&
        frame == first) {
      *rect = r;
      return true;
    }
  }
  return false;
}

}  // namespace zevtest
