/*
 * Splits a moment into local calendar fields, with xGetDateTime passing in the current time.
 */
#include "duvo/core/xDateTime.h"

void xDateTimeFromTime(std::time_t when, xDateTime* out) {
  if (!out) return;
  std::tm local{};
  if (localtime_r(&when, &local) == nullptr) {
    *out = xDateTime{};
    return;
  }
  out->hour = static_cast<int16_t>(local.tm_hour);
  out->minute = static_cast<int16_t>(local.tm_min);
  out->second = static_cast<int16_t>(local.tm_sec);
  out->day = static_cast<int16_t>(local.tm_mday);
  // tm_mon counts from 0 and tm_year from 1900, so 0 and 124 become month 1 of 2024.
  out->month = static_cast<int16_t>(local.tm_mon + 1);
  out->year = static_cast<int16_t>(local.tm_year + 1900);
  out->weekday = static_cast<int16_t>(local.tm_wday + 1);
}

void xGetDateTime(xDateTime* out) { xDateTimeFromTime(std::time(nullptr), out); }
