/*
 * Accepts codes from 0 to ET_CancelStartup, except the gaps listed in the switch.
 */
#include "duvo/core/EventCodes.h"

bool IsKnownEventCode(int32_t code) {
  if (code < 0 || code > ET_CancelStartup) return false;
  switch (code) {
    case 1: case 7: case 8: case 9: case 10: case 12: case 13:
    case 20: case 21: case 22: case 23: case 24: case 25: case 27: case 29:
    case 32: case 33: case 39: case 40: case 41: case 42: case 82: case 83:
    case 104: case 170:
      return false;
    // Code 0 lands here too, although EventHandler::ReceiveEvent drops it.
    default:
      return true;
  }
}
