#pragma once
// The display mode record, as backends set it (internal).

#include "plat/display.h"

namespace plat::detail {

// The desktop's own mode as a real screen reports it; also the current mode
// while the session has not changed it.
void setDesktopMode(const DisplayMode& desktop);

}  // namespace plat::detail
