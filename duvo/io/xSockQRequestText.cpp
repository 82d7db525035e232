#include "duvo/io/xSockQRequestText.h"

#include "duvo/core/xAllocator.h"

xString xSockQBuildRequestText(const xSockQRequestTextInput& in) {
  xString block;
  if (!in.headers.empty()) {
    block = in.headers;
  } else {
    block = "HTTP/1.0\r\nConnection: Keep-Alive\r\nUser-Agent: " + in.userAgent + "\r\nHost: " + in.host +
            "\r\nAccept: ";
    block += (!in.post && !in.proxy) ? "*/*" : "text/plain";
    block += "\r\n";
    if (in.post) block += "Content-length: " + xToString(in.body.size()) + "\r\n";
    if (in.proxy) block += "CacheControl: max-age=0\r\n";
    block += "\r\n";
  }
  xString text = in.post ? "POST" : "GET";
  text += " ";
  if (in.proxy) {
    // The absolute form carries the service's own port (it used to say 80
    // whatever the service's port was).
    text += "http://" + in.host + ":" + xToString(in.port);
  }
  text += "/";
  if (!in.prefix.empty()) text += in.prefix + "/";
  text += in.path + " " + block;
  if (!in.body.empty()) text += in.body;
  return text;
}

bool xSockQHasLineBreak(const xString& text) { return text.find_first_of(xString("\r\n\0", 3)) != xString::npos; }

bool xSockQHeaderBlockIsWellFormed(const xString& block) {
  if (block.empty()) return true;
  const size_t size = block.size();
  if (size < 4 || block.compare(size - 4, 4, "\r\n\r\n") != 0) return false;
  size_t lineStart = 0;
  for (size_t i = 0; i < size; ++i) {
    char c = block[i];
    if (c == '\0') return false;
    if (c == '\n') return false;  // an LF that no CR leads
    if (c != '\r') continue;
    if (i + 1 >= size || block[i + 1] != '\n') return false;
    // An empty line ends the header: only the block's last line may be one.
    if (i == lineStart && i + 2 != size) return false;
    lineStart = i + 2;
    ++i;
  }
  return true;
}
