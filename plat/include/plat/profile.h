#pragma once
// Private-profile INI files: sections in square brackets, key=value lines.
//
// Reading:
// - Section and key names match without regard to ASCII case; a key may hold
//   blanks. Key and value are trimmed of blanks, tabs and stray carriage
//   returns; one pair of surrounding double or single quotes is removed from
//   the value.
// - The first section of a name and, inside it, the first key of a name win.
// - Lines without "=", lines starting with ";" and lines before the first
//   section are ignored. LF and CRLF files both read; a UTF-8 byte order mark
//   at the start is skipped.
// - "key=" is present with an empty value; a missing key gives the caller's
//   default (trailing blanks of the default removed), which is how callers
//   tell "missing" apart.
// - Limits: a line is read up to 32 KiB (the rest of a longer line is
//   ignored, and kept untouched by writes); files above 16 MiB are not read
//   (every key reads as missing) and not written.
//
// Writing:
// - Creates the file (its folder must exist) and the section (appended at the
//   end), replaces the first matching key line in place, appends a new key
//   after the last key line of its section; new and changed lines end in CRLF,
//   other lines keep their bytes. A null value deletes the key, a null key
//   deletes the first section of that name. The file is replaced atomically;
//   a file this process may not write, or one that is no regular file (a
//   folder, a FIFO), is left alone and the write fails.
// - Names and values holding CR, LF or NUL, keys holding "=" or starting with
//   "[" or ";", and section names holding "]" are refused (they would change
//   the structure of the file).
//
// File names: a path goes through toNativePath() (plat/path.h); a bare file
// name resolves against the current folder.
//
// Parsed files are cached by path, size, modification time and inode, so
// reading many keys costs one parse; own writes update the cache, and a file
// changed very recently is checked against its bytes. Thread-safe.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plat/types.h"

namespace plat {

// Copies the value of key in section into buffer (at most size-1 characters,
// always terminated when size > 0) and returns the number copied.
// A null key copies the key names of the section, a null section the section
// names: each name terminated, the list ended by a second terminator; when the
// list does not fit it is cut and the result is size-2.
// A null default is the empty text.
DWORD getPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                              DWORD size, const char* fileName);

// The value read as a decimal number (leading blanks, optional sign, digits,
// as atoi reads it; a value that is not a number gives 0), or defaultValue
// when the key is missing.
UINT getPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* fileName);

// Writes key=value into section (see above). True on success.
[[nodiscard]] BOOL writePrivateProfileString(const char* section, const char* key, const char* value, const char* fileName);
// Writes every key=value of values into section with one rewrite of the
// file: all of them or, on a refused name or value, none. True on success.
[[nodiscard]] BOOL writePrivateProfileStrings(const char* section,
                                              const std::vector<std::pair<std::string, std::string>>& values,
                                              const char* fileName);

// The section's key=value pairs (processed values), each terminated, the list
// ended by a second terminator; cut like a name list. Returns the length.
DWORD getPrivateProfileSection(const char* section, char* buffer, DWORD size, const char* fileName);
// The names of all sections, as getPrivateProfileString with a null section.
DWORD getPrivateProfileSectionNames(char* buffer, DWORD size, const char* fileName);

// Convenience: the value as a string, or defaultValue when missing.
std::string readProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                              std::string_view fileName);

// Forgets every cached file (for tests and after bulk outside changes).
void flushProfileCache();

}  // namespace plat
