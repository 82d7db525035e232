/*
 * Loads string-table texts through a 256-byte stack buffer, giving empty text when a load fails.
 */
#include "game/core/GameStrings.h"

#include "game/core/GameThreadState.h"
#include "plat/resource.h"

xString GameString(uint32_t id) {
  char text[256];
  if (plat::loadString(xGameThread().instance, id, text, static_cast<int>(sizeof text)) <= 0) text[0] = '\0';
  return xString(text);
}
