#include "html/StyleList.h"

namespace html {

TextStyle* StyleList::Get(const StyleProperties& properties) {
  auto it = byProperties_.find(properties);
  if (it != byProperties_.end()) return it->second;
  if (styles_.size() >= kMaxStyles) return styles_.front().get();
  styles_.push_back(std::make_unique<TextStyle>(metrics_, properties));
  TextStyle* style = styles_.back().get();
  byProperties_[properties] = style;
  indexes_[style] = static_cast<int>(styles_.size() - 1);
  return style;
}

int StyleList::IndexOf(const TextStyle* style) const {
  auto it = indexes_.find(style);
  return it == indexes_.end() ? -1 : it->second;
}

void StyleList::Clear() {
  byProperties_.clear();
  indexes_.clear();
  styles_.clear();
}

}  // namespace html
