#include "ads/AdPage.h"

#include "ads/AdLink.h"
#include "core/TextConversions.h"

namespace shell::ads {

std::optional<std::string> QuotedValueAfter(std::string_view page, std::string_view marker) {
  const long at = shell::FindNoCase(page, marker);
  if (at < 0) return std::nullopt;
  const size_t start = size_t(at) + marker.size();
  if (start + 1 > page.size()) return std::nullopt;
  const size_t end = page.find('"', start + 1);
  if (end == std::string_view::npos) return std::nullopt;
  return std::string(page.substr(start, end - start));
}

std::optional<AdPage> ReadAdPage(std::string_view page, const zevauth::ServerAddress& server) {
  AdPage ad;
  std::optional<std::string> link = QuotedValueAfter(page, "<a href=\"");
  if (!link) return std::nullopt;

  const size_t swf = page.find(".swf");
  if (swf != std::string_view::npos) {
    ad.movie = true;
    const size_t start = page.rfind("http://", swf);
    if (start == std::string_view::npos) return std::nullopt;
    ad.mediaAddress = std::string(page.substr(start, swf + 4 - start));
    // A movie page's link is unquoted after two blanks; a page without it
    // is not read.
    constexpr std::string_view kMovieLink = "<a  href=";
    const long at = shell::FindNoCase(page, kMovieLink);
    if (at < 0) return std::nullopt;
    const size_t from = size_t(at) + kMovieLink.size();
    const size_t end = page.find('>', from);
    if (end == std::string_view::npos) return std::nullopt;
    link = std::string(page.substr(from, end - from));
  } else {
    std::optional<std::string> image = QuotedValueAfter(page, "<img src=\"");
    if (!image) return std::nullopt;
    ad.mediaAddress = *image;
  }

  // A link on the page's own server keeps that server's port: without it the
  // click would go to port 80 of the host.
  if (!link->empty() && (link->front() == '/' || link->front() == '\\')) *link = AddressText(server, *link);
  // The link reaches the browser on a click: web links only.
  if (!IsWebLink(*link)) return std::nullopt;
  ad.link = *link;
  return ad;
}

}  // namespace shell::ads
