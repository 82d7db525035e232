// Server replies to the client's handlers: directory, key block and login,
// peer authentication and profile replies. The first byte picks the handler.
#include <cstddef>
#include <cstdint>

#include "AuthClient.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static zevauth::AuthClient* client = [] {
    auto* c = new zevauth::AuthClient();
    c->Init();
    return c;
  }();
  const int bases[] = {zevauth::AuthClient::kDirBase, zevauth::AuthClient::kAuthBase,
                       zevauth::AuthClient::kProfileBase, zevauth::AuthClient::kProfileBase};
  const int pick = data[0] % 4;
  client->DeliverReply(bases[pick], pick == 2, data + 1, size - 1);
  return 0;
}
