#pragma once
// Runs a program with an argument vector (no shell), its output thrown
// away; true when it exits with 0.

#include <string>
#include <vector>

namespace gamedata {
bool RunProgram(const std::vector<std::string>& argv, std::string* error);
// The first of the candidate paths that is an executable file, or "".
std::string FindProgram(const std::vector<std::string>& candidates);
}  // namespace gamedata
