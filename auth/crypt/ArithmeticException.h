#pragma once

#include <stdexcept>
#include <string>

namespace ZEVCryptMini {

// Thrown by the big-number code only; the ElGamal engine catches it and
// fails the operation. what() is the exact message text.
class ArithmeticException : public std::runtime_error {
public:
  explicit ArithmeticException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace ZEVCryptMini
