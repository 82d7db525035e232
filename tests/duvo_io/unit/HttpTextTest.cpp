/*
 * Feeds literal HTTP text and URLs to the duvo/io text functions and compares the results byte for
 * byte or number for number, with no connection opened. Response headers go through parse(), which
 * runs the parser under xGuard so that a raised error becomes a value to compare beside the body
 * offset and the announced length. Requests are built from an input struct, callers' header blocks
 * are judged whole, and URLs are split into host, path and port.
 */
#include <gtest/gtest.h>

#include <string>

#include "duvo/core/xError.h"
#include "duvo/io/xSock.h"
#include "duvo/io/xSockQHeaderParser.h"
#include "duvo/io/xSockQRequestText.h"

namespace {

// The parser's result is only stored when it returns, so body keeps its -1 after a raise. The
// parser gives -1 for an unfinished header too, and raised is what tells the two apart.
struct Parsed {
  int16_t raised = 0;
  int32_t body = -1;
  int32_t expected = -1;
};

Parsed parse(const std::string& text) {
  Parsed p;
  p.raised = xGuard([&] { p.body = xSockQParseResponseHeader(text.data(), static_cast<int32_t>(text.size()), &p.expected); });
  return p;
}

TEST(ResponseHeader, ParsesEveryLineEndingAndForm) {
  std::string longLine = "X-Long: " + std::string(600, 'v');
  struct Case {
    const char* name;
    std::string text;
    int32_t body, expected;
  } cases[] = {
      {"crlf", "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello", 38, 5},
      {"lf", "HTTP/1.1 200 OK\nContent-length: 5\n\nhello", 35, 5},
      {"lfcr", "HTTP/1.0 200 OK\n\rContent-Length: 5\n\r\n\rhello", 38, 5},
      {"cr", "HTTP/1.0 200 OK\rContent-Length: 5\r\rhello", 35, 5},
      {"no blank after colon", "HTTP/1.0 200 OK\r\ncontent-length:12\r\n\r\n", 38, 12},
      {"no length", "HTTP/1.0 200 OK\r\nServer: x\r\n\r\nbody", 30, -1},
      {"long header", "HTTP/1.0 200 OK\r\n" + longLine + "\r\nContent-Length: 3\r\n\r\nabc",
       static_cast<int32_t>(17 + longLine.size() + 2 + 21), 3},
      {"line without colon", "HTTP/1.0 200 OK\r\ngarbage\r\nContent-Length: 2\r\n\r\nab", 47, 2},
  };
  for (const Case& c : cases) {
    Parsed p = parse(c.text);
    EXPECT_EQ(p.raised, 0) << c.name;
    EXPECT_EQ(p.body, c.body) << c.name;
    EXPECT_EQ(p.expected, c.expected) << c.name;
  }
}

TEST(ResponseHeader, IncompleteAndBadHeaders) {
  // A header cut inside its status line or before its empty line has no body offset yet. A
  // complete one raises 20 when its status is 404, when it does not start as HTTP, or when its
  // length cannot be used.
  EXPECT_EQ(parse("HTTP/1.0 20").body, -1);
  EXPECT_EQ(parse("HTTP/1.0 200 OK\r\nContent-Length: 5\r\n").body, -1);
  EXPECT_EQ(parse("HTTP/1.0 404 Not Found\r\n\r\n").raised, 20);
  EXPECT_EQ(parse("GARBAGE GARBAGE\r\n\r\n").raised, 20);
  EXPECT_EQ(parse("HTTP/1.0 200 OK\r\nContent-Length: 99999999999\r\n\r\n").raised, 20);
  // Only blanks around plain digits that a request can hold make a length.
  for (const char* value : {"2147483648", "4294967316", "20abc", "20 20", "-1", "+5", ""})
    EXPECT_EQ(parse(std::string("HTTP/1.0 200 OK\r\nContent-Length: ") + value + "\r\n\r\n").raised, 20) << value;
  EXPECT_EQ(parse("HTTP/1.0 200 OK\r\nContent-Length: 2147483647 \r\n\r\n").expected, 2147483647);
}

TEST(RequestText, ExactBytes) {
  xSockQRequestTextInput get;
  get.host = "127.0.0.1";
  get.userAgent = "Zantor";
  get.path = "/files/a.srf";
  // The builder puts its own "/" before the path, so a path that already starts with one goes out
  // with two.
  EXPECT_EQ(xSockQBuildRequestText(get),
            "GET //files/a.srf HTTP/1.0\r\nConnection: Keep-Alive\r\nUser-Agent: Zantor\r\nHost: 127.0.0.1\r\n"
            "Accept: */*\r\n\r\n");
  // Copying get carries the user agent over. With proxy set, the request line holds the whole URL
  // with port and prefix, while the Host line names the host alone.
  xSockQRequestTextInput post = get;
  post.post = true;
  post.proxy = true;
  post.host = "games.example";
  post.port = 8081;
  post.prefix = "cgi";
  post.path = "score";
  post.body = "a=1";
  EXPECT_EQ(xSockQBuildRequestText(post),
            "POST http://games.example:8081/cgi/score HTTP/1.0\r\nConnection: Keep-Alive\r\nUser-Agent: Zantor\r\n"
            "Host: games.example\r\nAccept: text/plain\r\nContent-length: 3\r\nCacheControl: max-age=0\r\n\r\na=1");
  // A line break inside a value would end its header line and let the rest pass as a header of its
  // own.
  EXPECT_TRUE(xSockQHasLineBreak("a\r\nHost: evil"));
  EXPECT_FALSE(xSockQHasLineBreak("a/b?c=d"));
}

TEST(RequestText, CallersHeaderBlocksHoldOnlyTheirOwnLines) {
  struct Case {
    // A std::string, not a char pointer, so that the case with a zero byte inside keeps all its 20
    // bytes.
    std::string block;
    bool accepted;
  } cases[] = {
      {"", true},  // the standard block is sent
      {"HTTP/1.0\r\n\r\n", true},
      {"HTTP/1.0\r\nUser-Agent: ZNT/1.0\r\nAccept: */*\r\n\r\n", true},
      {"HTTP/1.0\r\nX: a\r\n", false},                     // no empty line: the body would join the header
      {"HTTP/1.0\r\n\r\nGET /b HTTP/1.0\r\n\r\n", false},  // a second request after the empty line
      {"HTTP/1.0\r\nX: a\nY: b\r\n\r\n", false},           // a bare LF
      {"HTTP/1.0\r\nX: a\rY: b\r\n\r\n", false},           // a bare CR
      {"HTTP/1.0\n\n", false},
      {"\r\n\r\n", false},                                  // an empty line before the end
      {std::string("HTTP/1.0\r\nX: a\0b\r\n\r\n", 20), false},
      {"HTTP/1.0\r\n\r\n\r\n", false},
  };
  for (const Case& c : cases) EXPECT_EQ(xSockQHeaderBlockIsWellFormed(xString(c.block)), c.accepted) << c.block;
}

TEST(UrlSplit, Cases) {
  struct Case {
    const char* url;
    const char* host;
    const char* path;
    uint16_t port;  // host order; 0xFFFF: left untouched
  } cases[] = {
      {"http://games.example:8080/dir/file", "games.example", "dir/file", 8080},
      {"//games.example:80", "games.example", "", 80},
      {"//games.example/a:b", "games.example", "a:b", 0},  // ":" in the path is no port
      {"//h//x", "h", "x", 0},
      {"/no/slashes", "", "no/slashes", 0xFFFF},
      {"//h:99999/x", "h", "x", 0},
  };
  for (const Case& c : cases) {
    // The "?" and the 0xFFFF port are marks that show whether the split wrote to an output.
    char host[100] = "?", path[256] = "?";
    unsigned short port = 0xFFFF;
    xSockURLSplit(c.url, host, path, &port);
    EXPECT_STREQ(host, c.host) << c.url;
    EXPECT_STREQ(path, c.path) << c.url;
    // The split stores the port in network order, so it is turned back before the comparison.
    EXPECT_EQ(c.port == 0xFFFF ? port : ntohs(port), c.port) << c.url;
  }
  char small[8];
  // Eight bytes hold seven characters and the terminator, so 300 are cut to 7. Null outputs are
  // skipped.
  xSockURLSplit(("//" + std::string(300, 'h') + "/p").c_str(), small, nullptr, nullptr, sizeof small, 0);
  EXPECT_EQ(std::string(small), std::string(7, 'h'));
  unsigned short port;
  xSockURLSplit("//h:8080", nullptr, nullptr, &port);
  // 8080 is 0x1F90. Looking at the bytes in memory proves the high byte comes first on a host of
  // either byte order.
  const auto* bytes = reinterpret_cast<const unsigned char*>(&port);
  EXPECT_EQ(bytes[0], 0x1F);
  EXPECT_EQ(bytes[1], 0x90);
  EXPECT_EQ(xInetAddr("127.0.0.1"), htonl(0x7F000001));
  EXPECT_EQ(xInetAddr("not an address"), 0xFFFFFFFFu);
}

}  // namespace
