#pragma once
// Hex text of bytes and back, for the authentication tests and their probes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace authtest {

using Bytes = std::vector<uint8_t>;

inline Bytes fromHex(const std::string& text) {
  Bytes out;
  if (text == "-") return out;
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) out.push_back(uint8_t(std::stoul(text.substr(i, 2), nullptr, 16)));
  return out;
}

template <class Container>
std::string toHex(const Container& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (uint8_t b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

}  // namespace authtest
