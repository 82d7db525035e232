#pragma once
// ASCII comparisons without regard to case, for names of modules, resource
// types and version values.

#include <string_view>

namespace plat::detail {

inline char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

inline bool equalsCaseless(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
}

inline bool endsWithCaseless(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && equalsCaseless(text.substr(text.size() - suffix.size()), suffix);
}

}  // namespace plat::detail
