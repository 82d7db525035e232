#pragma once
// The shell's string table, looked up in the translation first
// (LanguageResources.h). Ids of the texts this library itself uses are named
// here; every other part of the shell names its own.

#include <string>

#include "plat/types.h"

namespace shell {

enum ShellStringId : plat::UINT {
  kStringShellName = 103,        // "ZEVshell"
  kStringHomePage = 112,         // the service's home page address
  kStringLimitedTo = 176,        // "%s limited to %d characters."
  kStringPleaseEnter = 177,      // "Please enter %s."
  kStringWarning = 178,          // "Warning"
  kStringQuery = 179,            // "Query"
  kStringError = 180,            // "Error"
  kStringMoreInformation = 181,  // " For additional information ..."
};

// Text id; empty when neither the translation nor the program has it.
std::string LoadShellString(plat::UINT id);

}  // namespace shell
