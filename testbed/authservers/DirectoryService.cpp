// The testbed's directory server: the addresses of the authentication and
// profile servers.
#include <arpa/inet.h>

#include "TestbedServer.h"
#include "WireBytes.h"

namespace testbed {

namespace {
// The status of a query whose form differs from the protocol's.
constexpr int16_t kRefusedQueryStatus = -2;

std::vector<uint8_t> addressEntry(const std::string& text) {
  const size_t colon = text.rfind(':');
  const uint16_t port = uint16_t(std::stoi(text.substr(colon + 1)));
  const uint32_t ip = inet_addr(text.substr(0, colon).c_str());
  Bytes e{6, uint8_t(port >> 8), uint8_t(port)};
  const uint8_t* p = reinterpret_cast<const uint8_t*>(&ip);
  putBytes(e, p, 4);
  return e;
}
}  // namespace

Bytes TestbedServer::DirectoryReply(const Bytes& message, const Control& control) {
  // The query's form: kind 5, service 2, type 102, 0x04000002, 0, then one of
  // the two paths and nothing after it.
  Reader r{message, 4};
  const bool head = r.u8() == 5 && r.u16() == 2 && r.u16() == 102 && r.u32() == 0x04000002 && r.u16() == 0;
  const std::u16string path = r.text16();
  const bool known = path == u"/KestrinServers/Profile" || path == u"/KestrinServers/Auth";
  const std::vector<std::string>& list = path == u"/KestrinServers/Profile" ? options_.profileList : options_.authList;
  Bytes body{0, 0, 0};
  put16(body, 3);
  int16_t status = control.malformed == "dir-status" ? -1 : 0;
  if (!head || !known || !r.atEnd()) status = kRefusedQueryStatus;
  put16(body, uint16_t(status));
  body.insert(body.end(), 5, 0);
  if (status != 0) {
    put16(body, 0);
  } else if (control.malformed == "dir-noaddr") {
    put16(body, 1);
    body.insert(body.end(), {5, 1, 2, 3, 4, 5});
  } else if (control.malformed == "dir-empty") {
    put16(body, 0);
  } else {
    put16(body, uint16_t(list.size() + 1));
    for (size_t i = 0; i < list.size(); ++i) {
      const Bytes e = addressEntry(list[i]);
      putBytes(body, e.data(), e.size());
      if (i == 0) body.insert(body.end(), {4, 9, 9, 9, 9});  // an entry that is no address
    }
    if (list.empty()) body.insert(body.end(), {4, 9, 9, 9, 9});
  }
  return framed(body, 4);
}

}  // namespace testbed
