#pragma once
// The game's resource files and the numbered resources each holds.

// Registers the two font files, the 51 SRF files and their 127 resources
// with the manager (SrfManager::Get, after Reserve), then puts back any
// original a cut-short swap left behind. Opens nothing.
void RegisterResourceFiles();
