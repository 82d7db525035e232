#pragma once
// What the modal loop of a message box needs of its drawn window.

#include <cstdint>

#include "plat/types.h"

namespace plat::detail {

// Offers a message of the box's modal loop to the box shown for that serial
// on this thread (its keys: Tab, arrows, Enter, Esc, a button's letter);
// true when the box used it. False when no box of that serial is shown here.
bool messageBoxKeyStep(uint64_t serial, MSG* msg);

}  // namespace plat::detail
