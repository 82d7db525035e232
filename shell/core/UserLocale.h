#pragma once
// The user's language and country, from the locale name of the user's
// messages (LC_ALL, then LC_MESSAGES, then LANG, as the C library chooses
// them): "en_US.UTF-8" gives language "en" and country "US".

#include <string>
#include <string_view>

namespace shell {

struct UserLocale {
  std::string language;
  std::string country;  // empty when the name has no "_"
};

// Splits a locale name: the text before its last "." (and before an "@"
// modifier) is cut at the first "_" into language and country. A name that
// could reach another folder (a separator or "..") gives an empty locale.
UserLocale SplitLocaleName(std::string_view name);

// The name the environment gives ("C" when none is set).
std::string UserLocaleName();

inline UserLocale GetUserLocale() { return SplitLocaleName(UserLocaleName()); }

}  // namespace shell
