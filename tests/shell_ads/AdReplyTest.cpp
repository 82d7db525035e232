// Reading ad replies: status codes, where the headers end, header values by
// name in any case, and media types. The expected values are written out by
// hand from the reply texts.
#include "ads/AdReply.h"

#include <gtest/gtest.h>

namespace {

using shell::ads::HeaderValue;
using shell::ads::MediaTypeOf;
using shell::ads::ReadAdReply;

TEST(AdReply, StatusAndBodyOfEveryForm) {
  struct Case {
    std::string reply;
    bool valid;
    int status;
    bool hasBody;
    std::string body;
  };
  const std::vector<Case> cases = {
      {"HTTP/1.0 200 OK\r\nA: b\r\n\r\nbody", true, 200, true, "body"},
      {"HTTP/1.0 302 Found\nLocation: /x\n\nmoved", true, 302, true, "moved"},
      {"HTTP/1.0 200 OK\n\r\n\rrest", true, 200, true, "rest"},
      {"HTTP/1.0 200 OK\nA: b\r\rcr body", true, 200, true, "cr body"},
      {"HTTP/1.0 200 OK\rA: b\r\rno line feed", false, 0, false, ""},
      // The earliest end counts: a body after LF LF that holds CR LF CR LF stays whole.
      {"HTTP/1.0 200 OK\nA: b\n\nGIF\r\n\r\ndata", true, 200, true, "GIF\r\n\r\ndata"},
      {"HTTP/1.0 200 OK\r\nA: b\r\n", true, 200, false, ""},
      // Codes are read where the status line has them, not found anywhere in it.
      {"HTTP/1.0 404 Not found since 2002\r\n\r\n", true, 404, true, ""},
      {"HTTP/1.0 2000 Wide\r\n\r\n", true, 0, true, ""},
      {"HTTP/1.0   301  Moved\r\n\r\n", true, 301, true, ""},
      {"garbage\r\n\r\n", true, 0, true, ""},
      {"HTTP/1.0 200 OK", false, 0, false, ""},
      {"", false, 0, false, ""},
  };
  for (const Case& c : cases) {
    const auto reply = ReadAdReply(c.reply);
    EXPECT_EQ(reply.valid, c.valid) << c.reply;
    EXPECT_EQ(reply.status, c.status) << c.reply;
    EXPECT_EQ(reply.hasBody, c.hasBody) << c.reply;
    EXPECT_EQ(std::string(reply.body), c.body) << c.reply;
  }
}

TEST(AdReply, HeadersAreFoundByNameInAnyCaseAndOnlyInTheHeaders) {
  const std::string text =
      "HTTP/1.0 302 Found\r\nContent-TYPE: Text/HTML; charset=x\r\nLOCATION:/next  \r\n"
      "set-cookie: a=1; path=/\r\nSet-Cookie: b=2\r\nX-Location: /wrong\r\n\r\nLocation: /in-the-body\r\n";
  const auto reply = ReadAdReply(text);
  EXPECT_EQ(HeaderValue(reply, "location").value_or("<none>"), "/next");
  EXPECT_EQ(HeaderValue(reply, "Location").value_or("<none>"), "/next");
  EXPECT_EQ(HeaderValue(reply, "set-cookie").value_or("<none>"), "a=1; path=/");  // the first one
  EXPECT_EQ(MediaTypeOf(HeaderValue(reply, "content-type").value_or("")), "text/html");
  EXPECT_FALSE(HeaderValue(reply, "content-length").has_value());
  // The status line is no header, and the body holds none.
  EXPECT_FALSE(HeaderValue(ReadAdReply("Location: /x\r\n\r\n"), "location").has_value());
  EXPECT_FALSE(HeaderValue(ReadAdReply("HTTP/1.0 200 OK\r\n\r\nLocation: /x\r\n"), "location").has_value());
}

TEST(AdReply, MediaTypes) {
  EXPECT_EQ(MediaTypeOf("image/gif"), "image/gif");
  EXPECT_EQ(MediaTypeOf("  APPLICATION/X-Vimbo-Movie ;x=1"), "application/x-vimbo-movie");
  EXPECT_EQ(MediaTypeOf(""), "");
}

}  // namespace
