#pragma once
// Wiping of secret bytes (keys, plain text copies, private exponents).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace ZEVCryptMini {

// Overwrites n bytes with zeros in a way the compiler may not drop.
void secureWipe(void* data, std::size_t n) noexcept;

// Allocator that wipes every block before giving it back, so a vector of
// secrets leaves nothing behind when it grows, shrinks or dies.
template <class T>
struct WipingAllocator {
  using value_type = T;
  WipingAllocator() noexcept = default;
  template <class U>
  WipingAllocator(const WipingAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return std::allocator<T>().allocate(n); }
  void deallocate(T* p, std::size_t n) noexcept {
    secureWipe(p, n * sizeof(T));
    std::allocator<T>().deallocate(p, n);
  }
  template <class U>
  bool operator==(const WipingAllocator<U>&) const noexcept { return true; }
};

// Bytes that are wiped when freed: key material and decrypted text.
using SecureBytes = std::vector<std::uint8_t, WipingAllocator<std::uint8_t>>;
// UTF-16 units that are wiped when freed: passwords. A vector, not a string:
// a short string keeps its units inside the object, where no allocator
// wipes them.
using SecureText16 = std::vector<char16_t, WipingAllocator<char16_t>>;

}  // namespace ZEVCryptMini
