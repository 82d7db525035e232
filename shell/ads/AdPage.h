#pragma once
// The ad server's HTML ad page: the advertiser's link and the address of the
// banner image or of the movie. A page that names ".swf" is a movie ad: its
// address runs from the last "http://" before ".swf" to the end of ".swf",
// and its link is the text after `<a  href=` (two blanks, no quote) up to
// the next ">". Any other page names its image in the first `<img src="` and
// its link in the first `<a href="`.
//
// Links are handed to the browser when the ad is clicked, so only web links
// are taken: a link beginning with "/" or "\" is made absolute on the server
// that sent the page, and anything but an http or https address makes the
// page unreadable.

#include <optional>
#include <string>
#include <string_view>

#include "ServerAddress.h"

namespace shell::ads {

struct AdPage {
  std::string link;          // absolute http or https address
  std::string mediaAddress;  // the image or movie, as the page writes it
  bool movie = false;
};

// The text right after the first `marker` (letters compared without regard
// to case) up to the next double quote, looked for from one character after
// the text's first; nothing when the marker or the quote is missing.
std::optional<std::string> QuotedValueAfter(std::string_view page, std::string_view marker);

// Nothing when a marker is missing or the link is not a web link.
std::optional<AdPage> ReadAdPage(std::string_view page, const zevauth::ServerAddress& server);

}  // namespace shell::ads
