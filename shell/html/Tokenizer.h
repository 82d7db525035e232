#pragma once
// The two scanners of the page parser: one token (a tag or a text run) and one
// attribute of a tag's attribute text. Both work on a bounded range and never
// read at or past `end`; names and values keep fixed limits. What they read
// are views into the range (the empty tag's name aside), valid while it is.

#include <cstddef>
#include <string_view>

namespace html {

constexpr size_t kMaxTagName = 63;        // tag and attribute names
constexpr size_t kMaxAttributeText = 255; // a tag's attribute text
constexpr size_t kMaxAttributeValue = 255;

// Reads the token at `position`: a text run (`name` empty, `text` the run up
// to the next "<") or a tag (`name` as written, cut to 63, "<>" when empty;
// `text` its attribute text, cut to 255). Returns the position after it;
// `end` when the text is used up.
const char* NextToken(const char* position, const char* end, std::string_view& name, std::string_view& text);

// Reads the next name=value pair of a tag's attribute text; `value` is empty
// for a bare name. Returns the position after it (never past `end`).
const char* NextAttribute(const char* position, const char* end, std::string_view& name, std::string_view& value);

// True when `a` and `b` are equal without regard to ASCII case.
bool EqualsNoCase(std::string_view a, const char* b);

}  // namespace html
