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
