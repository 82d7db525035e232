#pragma once
// Cutting and joining path texts. Paths may use "\" (the system's form, as
// in files.lst and dates.ini) or "/" (the form plat hands out); plat's file
// calls take both, so every cut here treats either as a separator.

#include <string>
#include <string_view>

namespace shell {

// The text before the last separator, "\" or "/" whichever comes later;
// empty when there is none.
std::string DirectoryOf(std::string_view path);
// The text after the last separator; the whole path when there is none.
std::string FileNameOf(std::string_view path);
// The text after the last "." of the file name (not of a folder); empty when
// the file name has none.
std::string ExtensionOf(std::string_view path);

// Replace every "/" by "\" (ToBackslashes) or the reverse, in place.
void ToBackslashes(std::string& text);
void ToSlashes(std::string& text);

// folder with a trailing separator: unchanged when it ends in "\" or "/",
// else with "/" added (plat's own separator). Empty stays empty.
std::string WithTrailingSeparator(std::string_view folder);

}  // namespace shell
