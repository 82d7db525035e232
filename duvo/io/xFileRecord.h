#pragma once
// One open file of the file layer's table.

#include <cstdint>

#include "plat/fileio.h"

struct xFileRecord {
  plat::File file;           // the platform file; closed when none
  int16_t bufferHint = 1024; // 512 on a fixed disk; kept, never read
  int16_t mode = 0;          // the mode word given to the open
  int16_t tableHandle = 0;   // this record's handle in the table
};
