// The reply header parser of the connection manager's file transfers.
#include <cstddef>
#include <cstdint>
#include <string>

#include "TConnection.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  connmgr::THttpFileRequest request;
  request.headerText.assign(reinterpret_cast<const char*>(data), size);
  connmgr::TConnection connection;
  connection.ParseHttpHeader(request);
  return 0;
}
