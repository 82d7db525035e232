/*
 * Turns byte counts and durations into short texts, choosing unit and precision by size. Both
 * functions leave a null or zero-sized buffer alone.
 */
#include "game/startup/ProgressTextFormat.h"

#include <cstdio>

void FormatByteCount(uint64_t count, char* buffer, size_t size) {
  if (buffer == nullptr || size == 0) return;
  const double n = static_cast<double>(count);
  if (count <= 999) {
    std::snprintf(buffer, size, "%llu", static_cast<unsigned long long>(count));
  } else if (count <= 999999) {
    const double thousands = n * 0.001;
    // The decimals shrink as the number grows: 1500 gives 1.50K, 12345 gives 12.3K and 142000
    // gives 142K.
    const char* format = count <= 9999 ? "%.2fK" : count <= 99999 ? "%.1fK" : "%.0fK";
    std::snprintf(buffer, size, format, thousands);
  } else {
    const double millions = n * 0.000001;
    // Millions are the largest unit, so 5000000000 reads 5000M.
    const char* format = count <= 9999999 ? "%.2fM" : count <= 99999999 ? "%.1fM" : "%.0fM";
    std::snprintf(buffer, size, format, millions);
  }
}

void FormatDuration(uint64_t seconds, char* buffer, size_t size) {
  if (buffer == nullptr || size == 0) return;
  if (seconds == 1) {
    std::snprintf(buffer, size, "1 second");
    return;
  }
  if (seconds < 60) {
    std::snprintf(buffer, size, "%llu seconds", static_cast<unsigned long long>(seconds));
    return;
  }
  // Rounded to the nearest, halves up: 90 s is 2 minutes, 90 minutes 2 hours.
  const uint64_t minutes = (seconds + 30) / 60;
  if (minutes == 1) {
    std::snprintf(buffer, size, "1 minute");
    return;
  }
  if (minutes < 60) {
    std::snprintf(buffer, size, "%llu minutes", static_cast<unsigned long long>(minutes));
    return;
  }
  // Hours come from the already rounded minutes: 5370 s is first 90 minutes and then 2 hours. From
  // 3570 s on the minutes reach 60 and the text changes to 1 hour.
  const uint64_t hours = (minutes + 30) / 60;
  if (hours == 1) {
    std::snprintf(buffer, size, "1 hour");
  } else {
    std::snprintf(buffer, size, "%llu hours", static_cast<unsigned long long>(hours));
  }
}
