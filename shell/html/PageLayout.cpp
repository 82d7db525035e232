/*
 * Turns the document's elements into positioned screen elements, one line at a time. The loop in
 * Run takes the element at index_ and collects images and text pieces in items_; EndLine gives
 * them coordinates only once the line is complete, because alignment needs its full width and the
 * baseline its tallest piece. Floating images wait in floats_ until no line is open, since they
 * narrow the lines beside them. A text element can span lines: resume_ holds where its next piece
 * starts.
 */
#include "html/PageLayout.h"

#include <algorithm>
#include <string_view>

#include "html/BaseImage.h"
#include "html/DocumentImageElement.h"
#include "html/DocumentTextElement.h"
#include "html/FloatIndents.h"
#include "html/HTMLDocument.h"
#include "html/ScreenImageElement.h"
#include "html/ScreenTextElement.h"
#include "html/TextStyle.h"

namespace html {
namespace {

bool IsBlank(char c) { return c == ' '; }

size_t SkipBlanks(std::string_view text, size_t from) {
  while (from < text.size() && IsBlank(text[from])) ++from;
  return from;
}

// Characters of `text` whose widths add up to at most `maxExtent`. The
// style measures growing prefixes, so a long run costs what its lines hold,
// not its whole length per line.
int FitCount(const TextStyle& style, std::string_view text, int maxExtent) {
  if (maxExtent < 0 || text.empty()) return 0;
  size_t window = 256;
  for (;;) {
    size_t n = std::min(window, text.size());
    int fit = style.FitChars(text.substr(0, n), maxExtent);
    // A fit shorter than n ended inside the window, so a longer prefix would not change it. A run
    // of 300 characters is measured at 256 and, if all of those fit, again at 300.
    if (static_cast<size_t>(fit) < n || n == text.size()) return fit;
    window *= 4;
  }
}

// One piece of the line being filled. Its start is an offset into the element's whole text, not
// into what was left of it, so TakeBack can turn it straight into resume_.
struct LineItem {
  size_t index = 0;  // of the document element
  DocumentElement* element = nullptr;
  bool image = false;
  size_t start = 0, length = 0;  // the text piece
  int width = 0;
};

class Layouter {
 public:
  Layouter(const HTMLDocument& document, int layoutWidth, ScreenElementList& screen)
      : doc_(document), layoutWidth_(layoutWidth), screen_(screen) {
    for (const auto& e : document.elements) elements_.push_back(e.get());
    if (!document.styles.All().empty()) {
      const TextStyle& base = *document.styles.All().front();
      baseHeight_ = base.GetLineHeight();
      baseAscent_ = base.GetAscent();
    }
    lastTextHeight_ = baseHeight_;
  }

  PageExtent Run() {
    screen_.Clear();
    y_ = doc_.topMargin;
    while (index_ < elements_.size()) {
      // Floats go in only between lines. Setting newLine_ makes StartLine run again, so that
      // available_ takes the new indents into account.
      if (!floats_.empty() && items_.empty()) {
        PlaceFloats();
        newLine_ = true;
      }
      if (newLine_) StartLine();
      DocumentElement* e = elements_[index_];
      if (auto* align = dynamic_cast<DocumentAlignElement*>(e)) {
        currentAlign_ = align->GetAlignment();
        // A change in the middle of a line counts from the next line on; the open one keeps the
        // alignment it started with.
        if (items_.empty()) lineAlign_ = currentAlign_;
        ++index_;
      } else if (dynamic_cast<DocumentLineBreakElement*>(e)) {
        EndLine(false);
        ++index_;
      } else if (dynamic_cast<DocumentParagraphBreakElement*>(e)) {
        EndLine(true);
        y_ += baseHeight_;
        ++index_;
      } else if (auto* text = dynamic_cast<DocumentTextElement*>(e)) {
        LayoutText(*text);
      } else if (auto* image = dynamic_cast<DocumentImageElement*>(e)) {
        LayoutImage(*image);
      } else {
        ++index_;
      }
    }
    // Floats met last would wait for a line that never starts: they take
    // their place as the next line would have given it.
    if (!floats_.empty() && items_.empty()) PlaceFloats();
    // With no open line this still adds one text height, which is why waiting floats are placed
    // before it.
    EndLine(false);
    if (!floats_.empty()) PlaceFloats();
    return {widest_, std::max(y_, floatBottom_)};
  }

 private:
  // Must run after PlaceFloats and before anything is put on the line: the width worked out here
  // from the indents at y_ holds for the whole line.
  void StartLine() {
    newLine_ = false;
    lineAlign_ = currentAlign_;
    left_.Forget(y_);
    right_.Forget(y_);
    available_ = layoutWidth_ - doc_.rightMargin - doc_.leftMargin - left_.At(y_) - right_.At(y_);
    x_ = 0;
    breakPoint_ = false;
    textPieces_ = 0;
  }

  void LayoutImage(DocumentImageElement& image) {
    if (image.GetAlign() == kAlignLeft || image.GetAlign() == kAlignRight) {
      floats_.push_back(&image);
      ++index_;
      return;
    }
    int width = image.GetImage() ? image.GetImage()->GetWidth() : 0;
    // The image must be strictly narrower than the room: at x_ 200 with 300 available, one 100
    // wide moves down. An empty line accepts any width, or the loop would never get past an image
    // wider than the page.
    if (x_ + width < available_ || items_.empty()) {
      LineItem item;
      item.index = index_;
      item.element = &image;
      item.image = true;
      item.width = width;
      items_.push_back(item);
      x_ += width;
      ++index_;
    } else {
      EndLine(false);  // the same image starts the next line
    }
  }

  void Place(DocumentTextElement& text, size_t start, size_t length, int width = -1) {
    std::string_view piece = text.GetText().substr(start, length);
    LineItem item;
    item.index = index_;
    item.element = &text;
    item.start = start;
    item.length = length;
    item.width = width >= 0 ? width : text.GetStyle()->TextWidth(piece);
    items_.push_back(item);
    x_ += item.width;
    ++textPieces_;
    size_t firstWord = piece.find_first_not_of(' ');
    // A blank after the first word is a place to break: "ab cd" has one, " ab" alone has not. A
    // later piece that opens with a blank can be parted from the piece before it.
    if (firstWord != std::string_view::npos && piece.find(' ', firstWord) != std::string_view::npos) breakPoint_ = true;
    if (textPieces_ > 1 && !piece.empty() && IsBlank(piece[0])) breakPoint_ = true;
  }

  void FinishElementAt(size_t next, std::string_view text) {
    if (next >= text.size()) {
      ++index_;
      resume_ = 0;
    } else {
      resume_ = next;
    }
  }

  void LayoutText(DocumentTextElement& text) {
    const std::string_view all = text.GetText();
    const TextStyle* style = text.GetStyle();
    if (!style || resume_ >= all.size()) {
      ++index_;
      resume_ = 0;
      return;
    }
    std::string_view rest = all.substr(resume_);
    const int room = available_ - x_;
    // The whole rest fits only when it is strictly narrower than the room.
    if (static_cast<size_t>(FitCount(*style, rest, room - 1)) == rest.size()) {
      Place(text, resume_, rest.size());
      ++index_;
      resume_ = 0;
      return;
    }
    const size_t count = static_cast<size_t>(FitCount(*style, rest, room));
    // The character just past the fit is searched too, since a blank there may hang over the edge.
    // With "hello world" and room for 5, the blank at 5 is found, "hello" is placed and the next
    // line starts at 6.
    const size_t searchFrom = std::min(count, rest.size() - 1);
    const size_t blank = rest.substr(0, searchFrom + 1).rfind(' ');
    if (blank != std::string_view::npos && blank >= 1) {
      Place(text, resume_, blank);
      EndLine(false);
      FinishElementAt(SkipBlanks(all, resume_ + blank), all);
      return;
    }
    const bool noBlank = blank == std::string_view::npos;
    // Without a break point nothing earlier can move down with the word, so it stays on this line
    // even behind an image or another piece.
    if (!breakPoint_ && (noBlank || items_.empty())) {
      // A first word wider than the room is placed whole and overflows.
      size_t wordEnd = rest.find(' ', 1);
      if (wordEnd == std::string_view::npos) wordEnd = rest.size();
      Place(text, resume_, wordEnd);
      if (wordEnd < rest.size()) {
        EndLine(false);
        FinishElementAt(SkipBlanks(all, resume_ + wordEnd), all);
      } else {
        // The word ends its element: the line stays open for the next one's first word.
        ++index_;
        resume_ = 0;
      }
      return;
    }
    if (noBlank) {
      TakeBack();
      return;
    }
    // Only a blank at the very start: the line ends before it.
    EndLine(false);
    FinishElementAt(SkipBlanks(all, resume_), all);
  }

  // A word that fits nowhere on a line with a break point: pieces come off
  // the line's end back to that break, and the word moves down with them.
  void TakeBack() {
    while (!items_.empty()) {
      LineItem& last = items_.back();
      if (last.image) break;
      auto& text = static_cast<DocumentTextElement&>(*last.element);
      std::string_view piece = text.GetText().substr(last.start, last.length);
      // A piece ending in a blank is a break already, as an image is: the line ends after it and
      // whatever followed moves down.
      if (piece.empty() || IsBlank(piece.back())) break;
      size_t blank = piece.rfind(' ');
      if (blank != std::string_view::npos) {
        // The blank stays on this line. With "one two" and "three" placed and "four" not fitting,
        // "three" comes off, "one two" is cut to "one " and resume_ becomes 4, so the next line
        // starts with "two".
        last.length = blank + 1;
        last.width = text.GetStyle()->TextWidth(piece.substr(0, last.length));
        index_ = last.index;
        resume_ = SkipBlanks(text.GetText(), last.start + last.length);
        break;
      }
      index_ = last.index;
      resume_ = last.start;
      items_.pop_back();
    }
    // Pieces were cut or removed, and EndLine aligns the line by x_.
    x_ = 0;
    for (const LineItem& item : items_) x_ += item.width;
    EndLine(false);
  }

  void PlaceFloats() {
    for (DocumentImageElement* element : floats_) {
      BaseImage* image = element->GetImage();
      int w = image ? image->GetWidth() : 0;
      int h = image ? image->GetHeight() : 0;
      int x;
      if (element->GetAlign() == kAlignLeft) {
        int indent = left_.At(y_) + w;
        left_.Set(y_, h, indent);
        x = doc_.leftMargin + indent - w;
      } else {
        // The new indent includes this image, so floats at the same y_ stack inwards from the
        // edge. In a layout 600 wide with a right margin of 10, images of 100 and then 50 land at
        // 490 and 440.
        int indent = right_.At(y_) + w;
        right_.Set(y_, h, indent);
        x = layoutWidth_ - indent - doc_.rightMargin;
      }
      AddImage(*element, x, y_);
      floatBottom_ = std::max(floatBottom_, y_ + h);
    }
    floats_.clear();
  }

  void AddImage(DocumentImageElement& element, int x, int y) {
    auto screen = std::make_unique<ScreenImageElement>(element.GetImage(), POINT{x, y});
    screen->SetHoverImage(element.GetHoverImage());
    screen->SetDownImage(element.GetDownImage());
    screen->SetDisabledImage(element.GetDisabledImage());
    screen->SetDisabled(element.IsDisabled());
    ScreenElement* added = screen_.Add(std::move(screen), &element);
    screen_.AddLinkElement(element.GetLink(), added);
  }

  // The top of an image relative to the baseline, negative upwards, from its height h, the line's
  // greatest line height A and its greatest descent D. For h 40, A 20 and D 5, absmiddle gives -30
  // and absbottom -35.
  static int ImageTop(int align, int h, int A, int D) {
    switch (align) {
      case kAlignTexttop: return -A;
      case kAlignAbsmiddle: return -(h + A) / 2;
      case kAlignBaseline: return -h;
      case kAlignAbsbottom: return D - h;
      case kAlignBottom: return -h;
      case kAlignMiddle: return -h / 2;
      case kAlignTop: return -A;
      default: return -h;
    }
  }

  void EndLine(bool paragraph) {
    widest_ = std::max(widest_, x_);
    newLine_ = true;
    if (items_.empty()) {
      y_ += paragraph ? baseHeight_ : lastTextHeight_;
      return;
    }
    int offset = 0;
    if (lineAlign_ == kTextCenter) offset = (available_ - x_) / 2;
    else if (lineAlign_ == kTextRight) offset = available_ - x_;
    // An overflowing line would otherwise start left of the margin.
    offset = std::max(offset, 0);
    int lineX = offset + doc_.leftMargin + left_.At(y_);

    int A = 0, D = 0, S = 0;
    bool anyText = false;
    for (const LineItem& item : items_) {
      if (item.image) continue;
      const TextStyle* style = static_cast<DocumentTextElement*>(item.element)->GetStyle();
      A = std::max(A, style->GetLineHeight());
      D = std::max(D, style->GetLineHeight() - style->GetAscent());
      S = std::max(S, style->GetAscent());
      anyText = true;
    }
    if (!anyText) {
      A = baseHeight_;
      D = baseHeight_ - baseAscent_;
      S = baseAscent_;
    }
    // The baseline lies at y_ + above. An image 40 tall standing on it beside text of ascent 15
    // and descent 5 makes above 40 and below 5: the text starts 25 down and the line takes 45.
    int above = S, below = D;
    std::vector<int> tops(items_.size(), 0);
    for (size_t k = 0; k < items_.size(); ++k) {
      if (!items_[k].image) continue;
      auto* element = static_cast<DocumentImageElement*>(items_[k].element);
      int h = element->GetImage() ? element->GetImage()->GetHeight() : 0;
      tops[k] = ImageTop(element->GetAlign(), h, A, D);
      above = std::max(above, -tops[k]);
      below = std::max(below, h + tops[k]);
    }
    for (size_t k = 0; k < items_.size(); ++k) {
      const LineItem& item = items_[k];
      if (item.image) {
        AddImage(*static_cast<DocumentImageElement*>(item.element), lineX, y_ + above + tops[k]);
      } else {
        auto* text = static_cast<DocumentTextElement*>(item.element);
        TextStyle* style = text->GetStyle();
        auto screen = std::make_unique<ScreenTextElement>(text->GetText().substr(item.start, item.length), style,
                                                          POINT{lineX, y_ + above - style->GetAscent()}, item.width);
        bool hover = text->HasHoverColor();
        if (hover) screen->SetHoverColor(text->GetHoverColor());
        ScreenElement* added = screen_.Add(std::move(screen), text);
        if (hover) screen_.AddLinkElement(text->GetLink(), added);
        lastTextHeight_ = style->GetLineHeight();
      }
      lineX += item.width;
    }
    y_ += above + below;
    items_.clear();
  }

  const HTMLDocument& doc_;
  const int layoutWidth_;
  ScreenElementList& screen_;
  std::vector<DocumentElement*> elements_;

  size_t index_ = 0;
  // Offset in the text of elements_[index_] where the next piece starts; code that moves index_
  // off a text must set this too.
  size_t resume_ = 0;
  bool newLine_ = true;
  int y_ = 0;
  int x_ = 0;
  int available_ = 0;
  int currentAlign_ = kTextLeft;
  int lineAlign_ = kTextLeft;
  bool breakPoint_ = false;
  int textPieces_ = 0;
  std::vector<LineItem> items_;
  std::vector<DocumentImageElement*> floats_;
  FloatIndents left_, right_;
  int baseHeight_ = 0, baseAscent_ = 0, lastTextHeight_ = 0;
  int widest_ = 0;
  // The lowest row a float reaches; Run needs it because a tall float may end below the last line.
  int floatBottom_ = 0;
};

}  // namespace

PageExtent LayoutPage(const HTMLDocument& document, int layoutWidth, ScreenElementList& screen) {
  return Layouter(document, layoutWidth, screen).Run();
}

}  // namespace html
