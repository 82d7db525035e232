#pragma once
// The response header parser of the HTTP request queue.

#include <cstdint>

// Parses the status line and headers at the start of bytes[0, count).
// Returns the offset of the body, or -1 when the header is not complete yet;
// a status other than 2xx or a text that is not a response raises 20
// (ERR_BAD_HEADER). *expected gets Content-Length, or stays -1 without one.
// The terminator is decided by the earliest blank line ("\r\n\r\n", "\n\n",
// "\r\r", "\n\r\n\r"). Header lines of any length, and "Name:value" without a
// blank, are read; only the bytes given are ever looked at.
int32_t xSockQParseResponseHeader(const char* bytes, int32_t count, int32_t* expected);
