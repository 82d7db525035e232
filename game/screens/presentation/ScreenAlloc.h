#pragma once
// The library's allocations never throw and may give null: a screen object
// that cannot be made raises ERR_NO_MEMORY to the innermost error frame.

#include "duvo/core/xError.h"
#include "duvo/core/xErrorCodes.h"

template <class T>
T* xMadeOrRaise(T* object) {
  if (!object) xThrow(ERR_NO_MEMORY);
  return object;
}
