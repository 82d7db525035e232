#pragma once
// The one reader of an HTTP reply's Content-Length, for every part of the
// system that reads replies from the network.
//
// The value (the text after "Content-Length:") is blanks or tabs around
// decimal digits and nothing else. A sign, a second number, a fraction or
// any other character makes it unreadable, and so does a number above what
// the caller can hold: such a reply is a bad reply, never read as some other
// length (no wrap-around, no "length unknown").

#include <cstdint>
#include <optional>
#include <string_view>

namespace plat {

// The length, or nullopt when the value is unreadable or above `largest`.
inline std::optional<uint64_t> parseContentLength(std::string_view value, uint64_t largest) {
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!value.empty() && blank(value.front())) value.remove_prefix(1);
  while (!value.empty() && (blank(value.back()) || value.back() == '\r')) value.remove_suffix(1);
  if (value.empty()) return std::nullopt;
  uint64_t length = 0;
  for (const char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<uint64_t>(c - '0');
    // length * 10 + digit > largest, asked without overflowing.
    if (length > (largest - digit) / 10) return std::nullopt;
    length = length * 10 + digit;
  }
  return length;
}

}  // namespace plat
