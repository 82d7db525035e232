#pragma once
// String-table texts of the start-up downloads (the dispatch file, the update
// script and the game client's last start-up steps), read from the library's
// own module.

#include <cstdint>

#include "duvo/core/xAllocator.h"

enum GameStringId : uint32_t {
  STR_CONTACTING_DISPATCH = 106,
  STR_CONNECTING_DISPATCH = 107,
  STR_DOWNLOADING_DISPATCH = 108,
  STR_PROCESSING_DISPATCH = 109,
  STR_UPDATING_FILES = 123,
  STR_CONNECTING_CONTENT = 124,
  STR_DOWNLOADING_SCRIPT = 125,
  STR_PROCESSING_SCRIPT = 126,
  STR_DOWNLOADING_UPDATES = 127,
  STR_POSTING_UPDATES = 128,
  STR_STARTING_GAME = 129,
  STR_LOADING_RESOURCES = 130,
  STR_INITIALIZING = 131,
};

// The text of `id` in the game thread's module (empty when missing).
xString GameString(uint32_t id);
