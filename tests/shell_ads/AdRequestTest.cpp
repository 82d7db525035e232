// The hand-written ad request, byte for byte.
#include "ads/AdRequest.h"

#include <gtest/gtest.h>

namespace {

TEST(AdRequest, TheRequestTextWithAndWithoutACookie) {
  EXPECT_EQ(shell::ads::BuildAdRequest("/ads/banner?t=1", "ads.example", "me@example", "ZEVshell 1.0", ""),
            "GET /ads/banner?t=1 HTTP/1.0\r\nHost: ads.example\r\nFrom: me@example\r\nAccept: */*\r\n"
            "User-Agent: ZEVshell 1.0\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(shell::ads::BuildAdRequest("/c", "h", "f", "u", "zevad=member1"),
            "GET /c HTTP/1.0\r\nHost: h\r\nFrom: f\r\nAccept: */*\r\nUser-Agent: u\r\n"
            "Cookie: zevad=member1\r\nConnection: close\r\n\r\n");
  // A title with a line break never starts a header of its own.
  EXPECT_EQ(shell::ads::BuildAdRequest("/c", "h", "f", "u\r\nX: 1", ""),
            "GET /c HTTP/1.0\r\nHost: h\r\nFrom: f\r\nAccept: */*\r\nUser-Agent: uX: 1\r\nConnection: close\r\n\r\n");
}

}  // namespace
