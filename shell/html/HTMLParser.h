#pragma once
// HTMLDisplay::ParseHTML: one pass over a page with the tokenizer, building
// the document's flat element list, styles, links, images, colours, margins
// and framesets. No tree of the markup is kept: unknown tags, unmatched end
// tags and wrong nesting are ignored. Runs on the display's thread.

#include <string_view>

namespace html {

class DocumentOwner;
class HTMLDocument;
class ImageFactory;

class HTMLParser {
 public:
  // Framesets nest at most this deep within a page; frame displays at most
  // this deep below the top-level display.
  static constexpr int kMaxFrameSetDepth = 8;
  static constexpr int kMaxFrameDepth = 4;
  // Style records beyond this depth are not pushed: the tag changes no style.
  static constexpr size_t kMaxStyleDepth = 256;

  // Replaces the owner's document by the parse of `text` (owner.Clear() first).
  // Images are made with `images` and requested through the owner. The page
  // ends at its first zero byte, as the zero-terminated form does.
  static void ParseHTML(std::string_view text, HTMLDocument& document, DocumentOwner& owner, ImageFactory& images);
  // The same for a zero-terminated page body; a null text only clears.
  static void ParseHTML(const char* text, HTMLDocument& document, DocumentOwner& owner, ImageFactory& images);
};

}  // namespace html
