/*
 * Answers value queries by name from the user id and the stored profile. The age is worked out
 * from the birth date and a day the caller passes in, so the result does not depend on the clock;
 * TodayUtc supplies the current day.
 */
#include "login/ProfileQueries.h"

#include <chrono>
#include <cmath>

#include "core/ShellVersion.h"
#include "core/TextConversions.h"
#include "plat/clock.h"

namespace shell {
namespace {

int Digit(char c) { return c - '0'; }

// The digits of text as the birth date is read: each character taken as a
// digit, without further checks.
int DigitsValue(std::string_view text) {
  int value = 0;
  for (char c : text) value = value * 10 + Digit(c);
  return value;
}

}  // namespace

CivilDate TodayUtc() {
  using namespace std::chrono;
  const sys_days day = floor<days>(sys_seconds(seconds(plat::unixFromFileTime(GetSystemFileTime()))));
  const year_month_day date(day);
  return {static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
          static_cast<int>(static_cast<unsigned>(date.day()))};
}

std::string AgeFromBirthDate(std::string_view birthDate, const CivilDate& today) {
  // Only the length is checked; the separators at positions 2 and 5 are skipped unseen.
  if (birthDate.size() != 10) return {};
  const int month = DigitsValue(birthDate.substr(0, 2));
  const int day = DigitsValue(birthDate.substr(3, 2));
  const int year = DigitsValue(birthDate.substr(6));
  // 372 is 12 * 31, so a day difference (at most 30/372) never outweighs a month (31/372). Born
  // 06-15-2000, on 2024-06-14: 24 + 0 - 1/372, cut to 23; a day later exactly 24.
  const double age = (today.year - year) + (today.month - month) / 12.0 + (today.day - day) / 372.0;
  return std::to_string(static_cast<long>(std::trunc(age)));
}

std::string AnswerProfileQuery(std::string_view name, uint32_t userId, const ProfileFields& fields,
                               const CivilDate& today) {
  std::string upper(name);
  MakeUpper(upper);
  if (upper == "USERID") return std::to_string(userId);
  if (upper == "AGE") return AgeFromBirthDate(fields.GetField(kFieldBirthDate), today);
  return fields.GetValueByName(upper);
}

}  // namespace shell
