/*
 * Makes and owns one text style per property tuple, finding existing ones by hash and keeping
 * their creation order for IndexOf.
 */
#include "html/StyleList.h"

#include <functional>
#include <string_view>

namespace html {

size_t StyleList::PropertiesHash::operator()(const StyleProperties& p) const {
  size_t h = std::hash<std::string_view>()(p.face);
  auto mix = [&h](uint64_t v) { h = (h ^ v) * 0x100000001B3ull; };
  mix(p.color);
  // The hash covers the same eight fields as operator==, so equal tuples land in the same bucket.
  mix(p.background);
  mix(static_cast<uint32_t>(p.height));
  // One bit per flag: bold with italic gives 1 + 4 = 5.
  mix((p.bold ? 1u : 0u) | (p.underline ? 2u : 0u) | (p.italic ? 4u : 0u) | (p.strikeout ? 8u : 0u));
  return h;
}

TextStyle* StyleList::Get(const StyleProperties& properties) {
  auto it = byProperties_.find(properties);
  if (it != byProperties_.end()) return it->second;
  // Tested after the lookup, so tuples already known still get their own style at the limit.
  if (styles_.size() >= kMaxStyles) return styles_.front().get();
  styles_.push_back(std::make_unique<TextStyle>(metrics_, properties));
  TextStyle* style = styles_.back().get();
  byProperties_.emplace(properties, style);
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
