#pragma once
// Shared helpers of the authentication tests: fixtures and hex text.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "HexText.h"

namespace authtest {

inline Bytes readFixture(const std::string& name) {
  std::ifstream in(std::string(ZEV_AUTH_FIXTURES) + "/" + name, std::ios::binary);
  if (!in) throw std::runtime_error("missing fixture " + name);
  return Bytes(std::istreambuf_iterator<char>(in), {});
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
