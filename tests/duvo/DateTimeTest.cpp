/*
 * Checks the conversion of a time_t to local calendar fields under several time zones. A guard
 * object sets TZ for one scope, the conversion runs inside it, and the fields are compared with
 * written values. Months count from 1, and weekdays from 1 for Sunday to 7 for Saturday.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "duvo/core/xDateTime.h"

namespace {

class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    const char* old = std::getenv("TZ");
    hadOld_ = old != nullptr;
    // Copied, because the setenv below may invalidate the pointer getenv returned.
    if (hadOld_) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~TimeZone() {
    if (hadOld_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      // An unset TZ means the system's default zone, which an empty value would not restore.
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  bool hadOld_ = false;
  std::string old_;
};

TEST(DateTime, LocalTimeUnderSeveralZones) {
  // 2026-12-18 23:30:15 UTC, a Friday.
  const std::time_t moment = 1797636615;
  struct Case {
    const char* zone;
    xDateTime expected;  // hour, minute, second, day, month, year, weekday
  };
  // POSIX zones count hours west of Greenwich, so JST-9 is 9 hours ahead: 23:30:15 becomes
  // 08:30:15 on the 19th.
  const Case cases[] = {
      {"UTC0", {23, 30, 15, 18, 12, 2026, 6}},
      {"EST5EDT,M3.2.0,M11.1.0", {18, 30, 15, 18, 12, 2026, 6}},
      {"JST-9", {8, 30, 15, 19, 12, 2026, 7}},  // already Saturday
      {"NPT-5:45", {5, 15, 15, 19, 12, 2026, 7}},
      {"HST10", {13, 30, 15, 18, 12, 2026, 6}},
  };
  for (const Case& c : cases) {
    TimeZone zone(c.zone);
    xDateTime got;
    xDateTimeFromTime(moment, &got);
    EXPECT_EQ(got.hour, c.expected.hour) << c.zone;
    EXPECT_EQ(got.minute, c.expected.minute) << c.zone;
    EXPECT_EQ(got.second, c.expected.second) << c.zone;
    EXPECT_EQ(got.day, c.expected.day) << c.zone;
    EXPECT_EQ(got.month, c.expected.month) << c.zone;
    EXPECT_EQ(got.year, c.expected.year) << c.zone;
    EXPECT_EQ(got.weekday, c.expected.weekday) << c.zone;
  }
}

TEST(DateTime, SummerTimeApplies) {
  TimeZone zone("EST5EDT,M3.2.0,M11.1.0");
  xDateTime got;
  xDateTimeFromTime(1784462400, &got);  // 2026-07-19 12:00:00 UTC, a Sunday
  // Summer time is 4 hours behind UTC, so 12:00 gives 8; standard time would give 7.
  EXPECT_EQ(got.hour, 8);
  EXPECT_EQ(got.weekday, 1);
  EXPECT_EQ(got.month, 7);
}

TEST(DateTime, NowIsPlausible) {
  xDateTime now;
  xGetDateTime(&now);
  EXPECT_GE(now.year, 2024);
  EXPECT_GE(now.month, 1);
  EXPECT_LE(now.month, 12);
  EXPECT_GE(now.weekday, 1);
  EXPECT_LE(now.weekday, 7);
}

}  // namespace
