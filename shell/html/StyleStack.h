#pragma once
// The parser's style stack. Each record says which properties it contributes
// (flags) and which style is in force while it is the last record; the current
// style is the last record's. Records live in a list, so positions handed out
// by PushStyle stay valid while other records come and go.

#include <cstdint>
#include <list>

#include "html/StyleList.h"

namespace html {

// Property flags of a StyleRecord.
enum StyleFlag : uint8_t {
  kStyleColor = 0x01,
  kStyleBackground = 0x02,
  kStyleFace = 0x04,
  kStyleHeight = 0x08,
  kStyleBold = 0x10,
  kStyleUnderline = 0x20,
  kStyleItalic = 0x40,
  kStyleStrikeout = 0x80,
  kStyleAll = 0xFF,
};

struct StyleRecord {
  uint8_t flags = 0;
  TextStyle* style = nullptr;  // owned by the StyleList
};

class StyleStack {
 public:
  using Position = std::list<StyleRecord>::iterator;

  // Styles made while recomputing come from (and belong to) `styles`.
  explicit StyleStack(StyleList& styles) : styles_(styles) {}

  // HTMLDisplay::PushStyle: appends a record; returns its position.
  Position PushStyle(const StyleRecord& record);
  // HTMLDisplay::PopStyle: removes the record at `position` (never the last
  // remaining one) and recomputes the records after it from the one before;
  // returns the new current style.
  TextStyle* PopStyle(Position position);
  // The current style, null while the stack is empty.
  TextStyle* Current() const;
  size_t Depth() const { return records_.size(); }
  void Clear() { records_.clear(); }

 private:
  StyleList& styles_;
  std::list<StyleRecord> records_;
};

}  // namespace html
