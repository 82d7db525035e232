#pragma once
// The description lines of shape, morph, font and text blocks (see
// swf_description.h) turned into tables.

#include <string>
#include <vector>

#include "tools/swf/swf_shape.h"

namespace swf {

// `header` is the block's first line, `body` the lines up to its end line.
bool ParseShapeBlock(const std::string& header, const std::vector<std::string>& body, ShapeTable& shape, std::string& error);
bool ParseFontBlock(const std::string& header, const std::vector<std::string>& body, FontTable& font, std::string& error);
bool ParseTextBlock(const std::string& header, const std::vector<std::string>& body, TextTable& text, std::string& error);

}  // namespace swf
