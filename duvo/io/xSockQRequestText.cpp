#include "duvo/io/xSockQRequestText.h"

std::string xSockQBuildRequestText(const xSockQRequestTextInput& in) {
  std::string block;
  if (!in.headers.empty()) {
    block = in.headers;
  } else {
    block = "HTTP/1.0\r\nConnection: Keep-Alive\r\nUser-Agent: " + in.userAgent + "\r\nHost: " + in.host +
            "\r\nAccept: ";
    block += (!in.post && !in.proxy) ? "*/*" : "text/plain";
    block += "\r\n";
    if (in.post) block += "Content-length: " + std::to_string(in.body.size()) + "\r\n";
    if (in.proxy) block += "CacheControl: max-age=0\r\n";
    block += "\r\n";
  }
  std::string text = in.post ? "POST" : "GET";
  text += " ";
  if (in.proxy) {
    // The absolute form carries the service's own port (it used to say 80
    // whatever the service's port was).
    text += "http://" + in.host + ":" + std::to_string(in.port);
  }
  text += "/";
  if (!in.prefix.empty()) text += in.prefix + "/";
  text += in.path + " " + block;
  if (!in.body.empty()) text += in.body;
  return text;
}

bool xSockQHasLineBreak(const std::string& text) { return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos; }
