#pragma once
// A path record of the file layer: at most 259 characters in a 260-byte
// buffer, always terminated, copied whole by assignment.

#include <cstddef>

constexpr size_t kFileSpecSize = 260;

struct xFileSpec {
  char path[kFileSpecSize] = {};

  xFileSpec() = default;
  explicit xFileSpec(const char* text) { Set(text); }
  // Copies text (null empties), cut to 259 characters.
  void Set(const char* text);
  // Copies the path into buffer of `size` bytes (terminated, cut to fit).
  void CopyTo(char* buffer, size_t size) const;
  const char* c_str() const { return path; }
  // Same object, or the same text compared case-sensitively.
  bool operator==(const xFileSpec& other) const;
};
