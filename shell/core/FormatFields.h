#pragma once
// The printf fields of a text ("%s", "%d", "%5.2f" ...), so that a text from a
// translation is used as a format only when it asks for the same arguments,
// in the same order, as the program's own text.

#include <optional>
#include <string>
#include <string_view>

namespace shell {

// The fields of text, one letter group per field (length modifiers, "*" for
// a width or precision taken from the arguments, and the conversion), "%%"
// left out. Nullopt when a field is incomplete or is "%n", which writes
// through an argument and is never accepted.
std::optional<std::string> FormatFieldsOf(std::string_view text);

// True when translation may stand in for original as a format.
bool SameFormatFields(std::string_view original, std::string_view translation);

}  // namespace shell
