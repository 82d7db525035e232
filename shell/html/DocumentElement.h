#pragma once
// Document elements: what the parser makes of a page, a flat list in reading
// order, independent of the window size. The kinds are told apart with
// dynamic casts.

namespace html {

class DocumentElement {
 public:
  virtual ~DocumentElement() = default;
};

// A change of paragraph alignment (0 left, 1 center, 2 right).
class DocumentAlignElement : public DocumentElement {
 public:
  explicit DocumentAlignElement(int code) : code_(code) {}
  int GetAlignment() const { return code_; }

 private:
  int code_;
};

class DocumentLineBreakElement : public DocumentElement {};

class DocumentParagraphBreakElement : public DocumentElement {};

}  // namespace html
