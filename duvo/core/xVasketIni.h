#pragma once
// Settings in the utilities INI file vasket.ini, kept in the library's current
// folder (xCurrentFolder.h). The QVT forms use the section "QVT".

#include <cstddef>
#include <cstdint>

// The file's full path.
void xVasketIniPath(char* buffer, size_t size);

// Any section.
uint32_t xVasketGetString(const char* section, const char* key, const char* defaultValue, char* buffer, size_t size);
uint32_t xVasketGetInt(const char* section, const char* key, int defaultValue);
int xVasketWriteString(const char* section, const char* key, const char* value);
int xVasketWriteInt(const char* section, const char* key, int32_t value);

// Section "QVT".
uint32_t xQVTGetString(const char* key, char* buffer, size_t size, const char* defaultValue);
int xQVTWriteString(const char* key, const char* value);
// Read as a text of at most 10 characters and converted with atol; the
// default goes in formatted with "%ld".
int32_t xQVTGetLong(const char* key, int32_t defaultValue);
int xQVTWriteLong(const char* key, int32_t value);
