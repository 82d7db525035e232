#pragma once
// The library's millisecond clock: the platform tick count minus a zero point.
// Every time-out and budget of the library is measured with it, wrap-safe.

#include <cstdint>

// Milliseconds since the zero point, as an unsigned 32-bit number that wraps.
uint32_t xGetMilliseconds();
// The same clock at the system timer's resolution (a few ms; the tick source
// when a test installed one): cheap enough to read once per event.
uint32_t xGetMillisecondsCoarse();
// Makes now the zero point, so xGetMilliseconds restarts near 0.
void xResetMilliseconds();
// 1 when `time` lies strictly in the past (wrap-safe for spans below 2^31 ms).
int xTimeIsLaterThan(uint32_t time);
// Source of the tick count (plat::tickCount by default); tests install their
// own to step time. Null restores the default.
using xTickSource = uint32_t (*)();
void xSetTickSource(xTickSource source);
// Wrap-safe: `a` is strictly before `b`.
constexpr bool xTimeIsBefore(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) < 0; }
