#pragma once
// The game thread's key queue: up to 16 key codes in arrival order, filled by
// the dispatcher from key-down and character messages; xKeyQueueGet (with
// the pump, xPump.h) waits for them. Game thread only.

#include <cstdint>

constexpr int kKeyQueueSize = 16;

// Flags of xKeyQueueGet.
constexpr uint16_t KEYQ_NO_WAIT = 1;    // return 0 instead of pumping until a key comes
constexpr uint16_t KEYQ_PEEK = 2;       // leave the code queued
constexpr uint16_t KEYQ_NO_PUMP = 4;    // do not pump before the first look

// Appends a code; returns 1, or 0 when 16 are queued already (the code is lost).
int xKeyQueuePush(int16_t code);
void xKeyQueueClear();
// The oldest code, left queued when peeking; 0 when none is queued.
int16_t xKeyQueueTake(bool peek);
int xKeyQueueCount();
// Hooks of the master keyboard focus; nothing to do.
void xKeyQueueStartup();
void xKeyQueueCleanup();
