#pragma once
// The shell's answers to the game's value queries: "USERID" is the member's
// user id, "AGE" the member's age in completed years from the profile's
// birth date (empty when it is not a "MM-DD-YYYY" text), both in decimal;
// every other name gives the empty text. Names in any case.

#include <cstdint>
#include <string>
#include <string_view>

#include "login/ProfileFields.h"

namespace shell {

struct CivilDate {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31
};

// Today's date in UTC.
CivilDate TodayUtc();

// The age for a birth date "MM-DD-YYYY" on the day given: (years) +
// (months) / 12 + (days) / 372, truncated toward zero; empty when the text is
// not 10 characters long.
std::string AgeFromBirthDate(std::string_view birthDate, const CivilDate& today);

std::string AnswerProfileQuery(std::string_view name, uint32_t userId, const ProfileFields& fields,
                               const CivilDate& today);

}  // namespace shell
