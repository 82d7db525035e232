// AuthClient: the directory query for the authentication or profile servers.
#include <algorithm>
#include <random>

#include "AuthClient.h"
#include "ByteReader.h"
#include "ByteWriter.h"

namespace zevauth {

int AuthClient::DirectoryQuery(int listSelector) {
  listSelector_ = listSelector;
  const std::u16string path = listSelector == 1 ? u"/KestrinServers/Profile" : u"/KestrinServers/Auth";
  ByteWriter w(sendBuffer_.data(), sendBuffer_.size(), 4);
  w.U8(5);
  w.U16(2);
  w.U16(102);
  w.U32(0x04000002);
  w.U16(0);
  w.Text16(path);
  int code = FinishMessage(0, int(w.Length()) - 4, false);
  if (code != kOk) return code;
  code = ConnectToServer(kDirBase, 0, firstTryTimeout);
  if (code != kOk) return code;
  return RunOnWorkerThread();
}

void AuthClient::HandleDirectoryReply(const std::vector<uint8_t>& reply) {
  ByteReader r(reply.data(), reply.size(), 7);
  uint16_t type = 0;
  int16_t status = 0;
  uint16_t count = 0;
  // A reply that ends inside its fixed fields is malformed: failing at once
  // spares the caller the whole worker wait. The detail is its length.
  auto malformed = [this, &reply] {
    detail_ = uint32_t(reply.size());
    EndExchange(kDirectoryFailed);
  };
  if (!r.U16(type)) return malformed();
  if (type != 3) return;
  if (!r.I16(status)) return malformed();
  if (status < 0) {
    detail_ = uint32_t(int32_t(status));
    EndExchange(kDirectoryFailed);
    return;
  }
  if (!r.Skip(5) || !r.U16(count)) return malformed();
  std::vector<ServerAddress>& list = listSelector_ == 1 ? profileServers_ : authServers_;
  int addresses = 0;
  for (uint16_t i = 0; i < count; ++i) {
    uint8_t length = 0;
    const uint8_t* entry = nullptr;
    // An entry that runs past the reply ends the reading; the addresses
    // read before it are kept.
    if (!r.U8(length) || !r.Bytes(length, entry)) break;
    if (length != 6) continue;
    ServerAddress address;
    address.port = (entry[0] << 8) | entry[1];
    address.host = std::to_string(entry[2]) + "." + std::to_string(entry[3]) + "." + std::to_string(entry[4]) +
                   "." + std::to_string(entry[5]);
    list.push_back(address);
    ++addresses;
  }
  if (addresses > 0) {
    // A local engine: the process-wide generator belongs to the host program.
    std::mt19937 engine(Now() ^ TConnectionMgr::Now());
    std::shuffle(list.begin(), list.end(), engine);
    PreferredOf(listSelector_ == 1 ? kProfileBase : kAuthBase) = 0;
    EndExchange(kOk);
  } else {
    detail_ = count == 0 ? kDetailDirNoEntries : kDetailDirNoAddress;
    EndExchange(kDirectoryFailed);
  }
}

}  // namespace zevauth
