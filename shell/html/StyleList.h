#pragma once
// The document's owned text styles. A style is made once per property tuple
// and shared afterwards, so a page cannot create fonts without bound: once
// kMaxStyles distinct tuples exist, further new tuples get the fallback style.

#include <cstddef>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "html/TextStyle.h"

namespace html {

class StyleList {
 public:
  static constexpr size_t kMaxStyles = 2048;

  explicit StyleList(FontMetrics& metrics) : metrics_(metrics) {}

  // The style for these properties: an existing one with the same tuple, or a
  // new one. Past the limit, the first style made (the page's base style).
  // The list owns the result; it lives until Clear.
  TextStyle* Get(const StyleProperties& properties);
  // Styles in the order they were first made.
  const std::vector<std::unique_ptr<TextStyle>>& All() const { return styles_; }
  // Index of a style in All(), -1 when it is not one of ours.
  int IndexOf(const TextStyle* style) const;
  // Deletes every style (and so its font).
  void Clear();
  FontMetrics& Metrics() const { return metrics_; }

 private:
  struct PropertiesHash {
    size_t operator()(const StyleProperties& properties) const;
  };

  FontMetrics& metrics_;
  std::vector<std::unique_ptr<TextStyle>> styles_;
  // Looked up for every style record pushed and every one recomputed when a
  // record is closed out of order: a hash, not a tree of face comparisons.
  std::unordered_map<StyleProperties, TextStyle*, PropertiesHash> byProperties_;
  std::map<const TextStyle*, int> indexes_;
};

}  // namespace html
