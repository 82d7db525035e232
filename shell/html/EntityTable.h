#pragma once
// Character entities of page text: a case-sensitive map from an entity name
// to one Windows-1252 character. nbsp, emsp and ensp give an ordinary blank;
// numeric character references are not decoded.

#include <string>
#include <string_view>

namespace html {

class EntityTable {
 public:
  // The entity's character, 0 when the name is not in the table.
  static char Lookup(std::string_view name);
  // Number of names in the table.
  static size_t Size();
};

}  // namespace html
