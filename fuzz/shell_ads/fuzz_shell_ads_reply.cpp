/*
 * Feeds arbitrary bytes to the ad reply reader and traps when a result breaks its bounds. The
 * input is parsed as one reply, and three of its headers are looked up and tried as addresses.
 * Then the reply's body and the raw input are each read as an ad page, whose media address goes
 * through the same address check.
 */
#include <cstddef>
#include <cstdint>
#include <string>

#include "ads/AdLink.h"
#include "ads/AdPage.h"
#include "ads/AdReply.h"

namespace {

void CheckAddress(const std::string& address) {
  const zevauth::ServerAddress current{"ads.example", 7200};
  if (auto target = shell::ads::SplitAdAddress(address, current)) {
    if (!shell::ads::IsSafeHostName(target->server.host) || !shell::ads::IsSafeRequestPath(target->path))
      __builtin_trap();
    if (target->server.port <= 0 || target->server.port > 65535) __builtin_trap();
    // The unsigned type matters: a byte such as 0xE9 compares as 233, where a signed char would be
    // negative and trip the test for control characters.
    for (unsigned char c : target->path)
      if (c <= 0x20 || c == 0x7F) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const shell::ads::AdReply reply = shell::ads::ReadAdReply(bytes);
  if (reply.head.size() > bytes.size() || reply.body.size() > bytes.size()) __builtin_trap();
  if (reply.status < 0 || reply.status > 999) __builtin_trap();
  for (const char* name : {"location", "set-cookie", "content-type"}) {
    if (auto value = shell::ads::HeaderValue(reply, name)) {
      if (value->find('\n') != std::string::npos) __builtin_trap();
      CheckAddress(*value);
      shell::ads::MediaTypeOf(*value);
    }
  }
  // The whole input read as an ad page too, not only a reply's body.
  for (std::string_view page : {reply.body, std::string_view(bytes)}) {
    if (auto ad = shell::ads::ReadAdPage(page, {"ads.example", 7200})) {
      if (!shell::ads::IsWebLink(ad->link)) __builtin_trap();
      CheckAddress(ad->mediaAddress);
    }
  }
  return 0;
}
