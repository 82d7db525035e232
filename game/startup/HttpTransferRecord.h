#pragma once
// One download or post of an HttpTransfer, from its start to its final report.

#include <cstdint>

#include "duvo/io/xFileSpec.h"

struct HttpTransferRecord {
  enum Target : int32_t { kFile = 0, kMemory = 1 };

  int32_t target = kFile;
  int32_t request = 0;
  uint32_t limitMs = 0;    // inactivity limit; 0 = none
  uint32_t lastEvent = 0;  // library clock of the last queue event
  bool hasEvent = false;   // lastEvent is set (0 is a valid clock reading)
  int16_t stopped = 0;     // cancelled or ended: an abort notice is not reported

  // File target.
  xFileSpec file;
  unsigned short handle = 0;
  int16_t firstPiece = 0;
  int16_t compressed = 0;
  int16_t stream = 0;

  // Memory target.
  char* buffer = nullptr;
  uint32_t capacity = 0;
  uint32_t used = 0;
};
