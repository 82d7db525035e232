#pragma once
// The INI reader and writer on the file named by an xFileSpec (the
// dispatch file, the update script). Raise nothing.

#include <cstddef>
#include <cstdint>

#include "duvo/io/xFileSpec.h"

// Copies the value (or the default when the key is missing) into buffer of
// size bytes, cut to size - 1; returns the characters copied.
uint32_t xFileGetProfileString(const xFileSpec& spec, const char* section, const char* key, const char* defaultValue,
                               char* buffer, uint32_t size);
// Writes key=value into section; 1 on success.
int16_t xFileWriteProfileString(const xFileSpec& spec, const char* section, const char* key, const char* value);
// The dispatch and update-script readers' names for the same calls.
uint32_t IniReadString(const xFileSpec& spec, const char* section, const char* key, const char* defaultValue,
                       char* buffer, uint32_t size);
int32_t IniReadInt(const xFileSpec& spec, const char* section, const char* key, int32_t defaultValue);
