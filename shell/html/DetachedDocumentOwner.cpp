/*
 * Lets a page be parsed without a window: Parse hands the text to HTMLParser with this object as
 * the owner that answers the parser's requests.
 */
#include "html/DetachedDocumentOwner.h"

#include "html/HTMLParser.h"

namespace html {

DetachedDocumentOwner::DetachedDocumentOwner(FontMetrics& metrics, std::string location)
    : location_(std::move(location)), document_(metrics) {}

std::unique_ptr<Display> DetachedDocumentOwner::CreateFrameDisplay(const std::string&, const std::string&, bool,
                                                                   int) {
  return std::make_unique<Display>();
}

void DetachedDocumentOwner::RequestImage(const std::string&, const std::string&, BaseImage* image) {
  // The cast is unchecked and relies on the image being a StandInImage, as factory_ is meant to
  // supply.
  if (onImageRequest) onImageRequest(static_cast<StandInImage&>(*image));
}

HTMLDocument& DetachedDocumentOwner::Parse(std::string_view text) {
  HTMLParser::ParseHTML(text, document_, *this, factory_);
  return document_;
}

}  // namespace html
