#pragma once
// Byte strings kept in an INI file as upper-case hexadecimal digit pairs.

#include <cstddef>
#include <cstdint>

// Reads the value (at most 254 characters). When it equals the default (case
// ignored) the default is copied as it is; otherwise each pair of hex digits
// becomes one byte while both digits are there and the buffer has room for
// the byte and the terminator. Returns the length of the value read.
uint32_t xReadHexProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                               size_t size, const char* file);
// Writes the bytes up to the first zero byte (at most 126) as hex pairs.
int xWriteHexProfileString(const char* section, const char* key, const char* bytes, const char* file);
