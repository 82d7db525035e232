/*
 * Implements the bounded copies and the comparison of xFileSpec, keeping a path terminated within
 * its 260 bytes.
 */
#include "duvo/io/xFileSpec.h"

#include <cstring>

void xFileSpec::Set(const char* text) {
  if (!text) text = "";
  size_t n = strnlen(text, kFileSpecSize - 1);
  // memmove, unlike memcpy, allows text to point into path itself.
  memmove(path, text, n);
  path[n] = '\0';
}

void xFileSpec::CopyTo(char* buffer, size_t size) const {
  if (!buffer || size == 0) return;
  size_t n = strnlen(path, kFileSpecSize - 1);
  if (n > size - 1) n = size - 1;
  memmove(buffer, path, n);
  buffer[n] = '\0';
}

bool xFileSpec::operator==(const xFileSpec& other) const {
  return this == &other || strncmp(path, other.path, kFileSpecSize) == 0;
}
