/*
 * Assembles the complete text of a GET request, passing each variable part through OneLine so that
 * no value can add a line of its own.
 */
#include "ads/AdRequest.h"

namespace shell::ads {

namespace {

// A header value never ends its line early.
std::string OneLine(std::string_view text) {
  std::string line;
  line.reserve(text.size());
  for (char c : text)
    if (c != '\r' && c != '\n') line += c;
  return line;
}

}  // namespace

std::string BuildAdRequest(std::string_view path, std::string_view host, std::string_view contact,
                           std::string_view userAgent, std::string_view cookie) {
  std::string request;
  // Only spares reallocations; a request with a longer path or cookie still grows past it.
  request.reserve(1024);
  request += "GET " + OneLine(path) + " HTTP/1.0\r\n";
  request += "Host: " + OneLine(host) + "\r\n";
  request += "From: " + OneLine(contact) + "\r\n";
  request += "Accept: */*\r\n";
  request += "User-Agent: " + OneLine(userAgent) + "\r\n";
  if (!cookie.empty()) request += "Cookie: " + OneLine(cookie) + "\r\n";
  request += "Connection: close\r\n\r\n";
  return request;
}

}  // namespace shell::ads
