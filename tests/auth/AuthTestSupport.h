#pragma once
// Shared helpers of the authentication tests: fixtures and hex text.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace authtest {

using Bytes = std::vector<uint8_t>;

inline Bytes readFixture(const std::string& name) {
  std::ifstream in(std::string(ZEV_AUTH_FIXTURES) + "/" + name, std::ios::binary);
  if (!in) throw std::runtime_error("missing fixture " + name);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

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

inline Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The known answers computed by elgamal_answers.py: one line per answer,
// split at spaces.
inline std::vector<std::vector<std::string>> knownAnswers(const std::string& kind) {
  std::ifstream in(ZEV_AUTH_ANSWERS);
  if (!in) throw std::runtime_error("missing known answers");
  std::vector<std::vector<std::string>> out;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::vector<std::string> row;
    for (std::string field; fields >> field;) row.push_back(field);
    if (!row.empty() && row[0] == kind) out.push_back(row);
  }
  return out;
}

}  // namespace authtest
