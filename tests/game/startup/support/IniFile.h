#pragma once
// Writes an INI file for a reader under test and makes sure the profile
// reader's cache sees it as new.

#include <string>

#include "plat/profile.h"
#include "support/IoTestFolder.h"

inline void writeIni(const IoTestFolder& folder, const std::string& name, const std::string& text) {
  folder.write(name, text);
  plat::flushProfileCache();
}
