#pragma once
// The document of one page: its elements in reading order and everything they
// point to (styles, images, links), the page colours and margins, and for a
// frameset page its tree of framesets. Made by the parser, discarded whole.

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "html/BaseImage.h"
#include "html/DocumentElementList.h"
#include "html/FrameSet.h"
#include "html/HtmlTypes.h"
#include "html/LinkInfo.h"
#include "html/StyleList.h"
#include "html/StyleStack.h"

namespace html {

class HTMLDocument {
 public:
  explicit HTMLDocument(FontMetrics& metrics) : styles(metrics), styleStack(styles) {}
  ~HTMLDocument() { Discard(); }
  HTMLDocument(const HTMLDocument&) = delete;
  HTMLDocument& operator=(const HTMLDocument&) = delete;

  // HTMLDisplay::DiscardDocument's document part: elements (hooked ones
  // unregister here), images, the frameset tree (hooked frames are destroyed),
  // style records, styles, links, the image cache. Page settings go back to
  // the defaults.
  void Discard();
  // The page settings the parser starts from.
  void ResetSettings();

  // The image of a resolved URL (host followed by path), null when none.
  BaseImage* FindImage(const std::string& key) const;
  // The URL key of one of our images, empty when none.
  std::string KeyOf(const BaseImage* image) const;

  DocumentElementList elements;
  StyleList styles;
  StyleStack styleStack;
  std::list<std::unique_ptr<BaseImage>> images;
  std::map<std::string, BaseImage*> imageCache;
  std::list<std::unique_ptr<LinkInfo>> links;

  COLORREF background = PaletteRGB(255, 255, 255);
  COLORREF linkColor = PaletteRGB(0, 0, 255);
  COLORREF visitedLinkColor = PaletteRGB(255, 0, 255);
  COLORREF activeLinkColor = PaletteRGB(255, 0, 255);
  COLORREF mouseOverColor = kNoColor;
  BaseImage* backgroundImage = nullptr;
  bool fixedBackground = false;
  int leftMargin = 10, rightMargin = 10, topMargin = 15;
  bool frameset = false;
  std::unique_ptr<FrameSet> rootFrameSet;
  std::string title;
};

}  // namespace html
