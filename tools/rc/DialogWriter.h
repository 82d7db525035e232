#pragma once
// Writes a dialog template in the binary form plat reads (README.md, "Dialog
// templates").

#include <cstdint>
#include <vector>

#include "ResourceScript.h"

namespace zevrc {

std::vector<uint8_t> writeDialogTemplate(const DialogTemplate& dialog);

}  // namespace zevrc
