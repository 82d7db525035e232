/*
 * Writes a parsed document as text, one line per item, with links, images and styles referred to
 * by index instead of address so that equal documents give equal dumps. The Dumper first numbers
 * the links and images, then Run prints the title, page settings, styles, links, images, elements
 * and framesets in that order. Apart from the page's background image, an index used in a line has
 * its own line further up. Everything gathers in out_, which Run returns.
 */
#include "html/DocumentDump.h"

#include <cstdio>
#include <map>

#include "html/DocumentImageElement.h"
#include "html/DocumentTextElement.h"
#include "html/FrameHookDisplay.h"
#include "html/HTMLDocument.h"
#include "html/Hook.h"
#include "html/HookRegistry.h"
#include "html/StandInImage.h"

namespace html {
namespace {

std::string Color(COLORREF c) {
  if (c == kNoColor) return "none";
  char buffer[16];
  // Eight digits show the whole value, including bits above the three colour bytes: 0x02FF0000
  // prints as #02FF0000.
  std::snprintf(buffer, sizeof buffer, "#%08X", c);
  return buffer;
}

// Quoted, with control characters and bytes 0x7F and above as \xNN.
std::string Quote(std::string_view text) {
  std::string out = "\"";
  // Unsigned, so that byte 0xE9 compares as 233 and prints as \xE9, not as a negative number.
  for (unsigned char c : text) {
    // Escaping the quote and the backslash too leaves no doubt where a text ends: a"b becomes
    // "a\x22b".
    if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
      out += buffer;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

class Dumper {
 public:
  // Numbers are list positions, counted the same way as the link and image lines in Run; the two
  // must stay in step or references would point to the wrong line.
  Dumper(const HTMLDocument& doc, const HookRegistry* hooks) : doc_(doc), hooks_(hooks) {
    int i = 0;
    for (const auto& link : doc_.links) links_[link.get()] = i++;
    i = 0;
    for (const auto& image : doc_.images) images_[image.get()] = i++;
  }

  std::string Run() {
    Line("title " + Quote(doc_.title));
    Line("page background=" + Color(doc_.background) + " link=" + Color(doc_.linkColor) +
         " vlink=" + Color(doc_.visitedLinkColor) + " alink=" + Color(doc_.activeLinkColor) +
         " mlink=" + Color(doc_.mouseOverColor) + " margins=" + std::to_string(doc_.leftMargin) + "," +
         std::to_string(doc_.rightMargin) + "," + std::to_string(doc_.topMargin) +
         " fixed=" + std::to_string(doc_.fixedBackground) + " frameset=" + std::to_string(doc_.frameset) +
         " background-image=" + Image(doc_.backgroundImage));
    int i = 0;
    for (const auto& s : doc_.styles.All()) {
      Line("style " + std::to_string(i++) + " color=" + Color(s->GetColor()) + " bg=" + Color(s->GetBackground()) +
           " face=" + Quote(s->GetFaceName()) + " height=" + std::to_string(s->GetHeight()) +
           " b=" + std::to_string(s->IsBold()) + " u=" + std::to_string(s->IsUnderline()) +
           " i=" + std::to_string(s->IsItalic()) + " s=" + std::to_string(s->IsStrikeout()));
    }
    i = 0;
    for (const auto& l : doc_.links) {
      std::string hook = "none";
      // Without a registry the hook cannot be named, so only its presence is shown.
      if (l->GetHook()) hook = hooks_ ? hooks_->NameOf(l->GetHook()) : std::string("yes");
      Line("link " + std::to_string(i++) + " href=" + Quote(l->GetHref()) + " hook=" + hook +
           " param=" + Quote(l->GetHookParam()));
    }
    i = 0;
    for (const auto& image : doc_.images) {
      std::string kind = "?";
      if (auto* s = dynamic_cast<const StandInImage*>(image.get())) {
        kind = s->GetKind() == ImageKind::kJPEG ? "jpeg" : s->GetKind() == ImageKind::kBMP ? "bmp" : "gif";
        if (s->IsTransparent()) kind += " trans";
      }
      Line("image " + std::to_string(i++) + " " + Quote(doc_.KeyOf(image.get())) + " " + kind +
           " size=" + std::to_string(image->GetWidth()) + "x" + std::to_string(image->GetHeight()));
    }
    for (const auto& e : doc_.elements) Element(*e);
    if (doc_.rootFrameSet) FrameSetLines(*doc_.rootFrameSet, 0);
    return out_;
  }

 private:
  void Line(const std::string& text) { out_ += text + "\n"; }

  // "-" means no link, "?" one that is not in the document's list. The pointer is only looked up,
  // not followed.
  std::string Link(const LinkInfo* link) const {
    if (!link) return "-";
    auto it = links_.find(link);
    return it == links_.end() ? "?" : std::to_string(it->second);
  }

  std::string Image(const BaseImage* image) const {
    if (!image) return "-";
    auto it = images_.find(image);
    return it == images_.end() ? "?" : std::to_string(it->second);
  }

  void Element(const DocumentElement& e) {
    // The first cast that matches decides the line. A kind not listed here still prints "element
    // ?", so the count of element lines stays right.
    if (auto* t = dynamic_cast<const DocumentTextElement*>(&e)) {
      Line("text style=" + std::to_string(doc_.styles.IndexOf(t->GetStyle())) + " link=" + Link(t->GetLink()) +
           (t->HasHoverColor() ? " hover=" + Color(t->GetHoverColor()) : std::string()) + " " + Quote(t->GetText()));
    } else if (auto* im = dynamic_cast<const DocumentImageElement*>(&e)) {
      Line("img " + Image(im->GetImage()) + " align=" + std::to_string(im->GetAlign()) + " link=" +
           Link(im->GetLink()) + " msrc=" + Image(im->GetHoverImage()) + " downsrc=" + Image(im->GetDownImage()) +
           " disabledsrc=" + Image(im->GetDisabledImage()));
    } else if (auto* a = dynamic_cast<const DocumentAlignElement*>(&e)) {
      Line("align " + std::to_string(a->GetAlignment()));
    } else if (dynamic_cast<const DocumentLineBreakElement*>(&e)) {
      Line("br");
    } else if (dynamic_cast<const DocumentParagraphBreakElement*>(&e)) {
      Line("para");
    } else {
      Line("element ?");
    }
  }

  // {100, 50} gives "100,50"; an empty list gives an empty text.
  static std::string Sizes(const std::vector<int>& sizes) {
    std::string text;
    for (size_t i = 0; i < sizes.size(); ++i) {
      if (i) text += ',';
      text += std::to_string(sizes[i]);
    }
    return text;
  }

  // Each level indents by two blanks. At depth 0 a display child is printed after two blanks, the
  // same column that a nested frameset reaches through depth 1. A child with neither prints
  // nothing.
  void FrameSetLines(const FrameSet& set, int depth) {
    std::string indent(static_cast<size_t>(depth) * 2, ' ');
    Line(indent + "frameset cols=" + Sizes(set.cols) + " rows=" + Sizes(set.rows));
    for (const FrameChild& child : set.children) {
      if (child.frameSet)
        FrameSetLines(*child.frameSet, depth + 1);
      else if (child.display)
        Line(indent + "  " + child.display->DebugLabel());
    }
  }

  const HTMLDocument& doc_;
  const HookRegistry* hooks_;
  // Keyed by address but only searched, never walked, so the addresses do not affect the output.
  std::map<const LinkInfo*, int> links_;
  std::map<const BaseImage*, int> images_;
  std::string out_;
};

}  // namespace

std::string DumpDocument(const HTMLDocument& document, const HookRegistry* hooks) {
  // A Dumper serves one run: out_ is not emptied, so a second Run would repeat the text.
  return Dumper(document, hooks).Run();
}

}  // namespace html
