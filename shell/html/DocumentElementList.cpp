#include "html/DocumentElementList.h"

#include <cstring>

namespace html {

// The first block holds a small page whole; later ones grow with the page.
DocumentElementList::DocumentElementList() : arena_(64 * 1024) {}

std::string_view DocumentElementList::KeepText(std::string_view text) {
  if (text.empty()) return {};
  char* copy = static_cast<char*>(arena_.allocate(text.size(), 1));
  std::memcpy(copy, text.data(), text.size());
  return {copy, text.size()};
}

void DocumentElementList::clear() {
  for (Handle& handle : handles_) handle.reset();
  std::vector<Handle>().swap(handles_);
  arena_.release();
}

}  // namespace html
