#pragma once
// The allocator of the library's containers and strings, and their names.
//
// The library's global operator new returns null when memory runs out, as the
// rest of the library expects; standard containers and strings do not, and
// would write through the null block. Every container and string of the
// library therefore takes its blocks from xNewBlock through xAllocator, which
// raises error 1 (ERR_NO_MEMORY) through the error frames instead, so running
// out of memory ends in the game's error message rather than a crash.
// Use xString, xVector, xDeque, xList and xMap inside the library; the
// platform's std::string results are copied in explicitly.

#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "duvo/core/xMemory.h"

// A block of count x size bytes from xNewBlock, zero-filled; raises 1 when
// there is none (also when the size overflows). Outside every frame the raise
// still leaves the call: the library's exports catch it.
void* xAllocateOrRaise(std::size_t count, std::size_t size);

template <class T>
struct xAllocator {
  using value_type = T;
  static_assert(alignof(T) <= alignof(std::max_align_t), "xNewBlock gives the fundamental alignment only");

  xAllocator() noexcept = default;
  template <class U>
  xAllocator(const xAllocator<U>&) noexcept {}

  T* allocate(std::size_t count) { return static_cast<T*>(xAllocateOrRaise(count, sizeof(T))); }
  void deallocate(T* block, std::size_t) noexcept { xMemFree(block); }

  template <class U>
  bool operator==(const xAllocator<U>&) const noexcept {
    return true;
  }
};

using xString = std::basic_string<char, std::char_traits<char>, xAllocator<char>>;
template <class T>
using xVector = std::vector<T, xAllocator<T>>;
template <class T>
using xDeque = std::deque<T, xAllocator<T>>;
template <class T>
using xList = std::list<T, xAllocator<T>>;
template <class K, class V, class Less = std::less<K>>
using xMap = std::map<K, V, Less, xAllocator<std::pair<const K, V>>>;

// The decimal text of a number (what std::to_string gives, in an xString).
xString xToString(long long number);
