#pragma once
// Local date and time as the chat log header shows it.

#include <cstdint>
#include <ctime>

struct xDateTime {
  int16_t hour = 0;
  int16_t minute = 0;
  int16_t second = 0;
  int16_t day = 0;      // of the month, 1-31
  int16_t month = 0;    // 1-12
  int16_t year = 0;     // four digits
  int16_t weekday = 0;  // 1 = Sunday to 7
};

// Fills `out` with the local date and time now (time and localtime).
void xGetDateTime(xDateTime* out);
// The same for a given moment (for callers with their own clock, and tests).
void xDateTimeFromTime(std::time_t when, xDateTime* out);
