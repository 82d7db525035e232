#pragma once
// One file the update script wants brought up to date.

#include <cstdint>

#include "duvo/core/xAllocator.h"
#include "duvo/io/xFileSpec.h"
#include "duvo/media/VersionNumber.h"

struct UpdateRecord {
  xString clientPath;      // as the script gives it
  xFileSpec downloadPath;  // the local path with ".upd" appended
  xFileSpec localPath;     // the program's folder with the client path
  xFileSpec remotePath;    // version folder, "/", client path
  int32_t priority = 0;    // group number
  bool checkVersion = true;  // false for "dont_check_version"
  VersionNumber wanted;
  int32_t size = 0;        // "File Size Bytes"; 0 when not given
  bool mandatory = false;  // the game waits for it

  // While its group runs.
  int32_t request = 0;     // the download's request, 0 when none runs
  bool current = false;    // found up to date: nothing to download
};
