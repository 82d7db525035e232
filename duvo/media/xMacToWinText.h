#pragma once
// Converts Mac Roman text to Windows-1252 in place. Bytes below 128 and
// bytes 0xDA to 0xFF stay; symbols Windows lacks become look-alikes.

#include <cstdint>

// Zero-terminated form: stops at the terminator; null does nothing.
void xMacToWinText(char* text);
// Counted form: converts exactly `length` bytes.
void xMacToWinText(char* text, uint16_t length);
