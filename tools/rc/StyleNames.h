#pragma once
// The style and control-id names a dialog template may use, with their
// numbers (taken from plat's headers, so the two never differ).

#include <cstdint>
#include <optional>
#include <string>

namespace zevrc {

// A style name (WS_, WS_EX_, DS_, SS_, BS_, ES_, CBS_, LBS_, LVS_, PBS_), upper case.
std::optional<uint32_t> styleValue(const std::string& name);
// A symbolic control id (IDOK, IDCANCEL, ..., IDC_STATIC for -1), upper case.
std::optional<int32_t> controlIdValue(const std::string& name);

}  // namespace zevrc
