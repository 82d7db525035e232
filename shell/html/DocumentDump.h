#pragma once
// A readable, stable text of a parsed document (page settings, styles, links,
// images, elements, framesets) for golden tests and debugging.

#include <string>

namespace html {

class HTMLDocument;
class HookRegistry;

// One line per item. Hooks are named through `hooks` when given.
std::string DumpDocument(const HTMLDocument& document, const HookRegistry* hooks = nullptr);

}  // namespace html
