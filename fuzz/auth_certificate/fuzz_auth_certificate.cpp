// Unpacks outside bytes as a certificate, then uses it the way a client does.
#include <cstddef>
#include <cstdint>
#include <sstream>

#include "Auth1Certificate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ZEVAuth::Auth1Certificate cert(data, size);
  if (!cert.Raw().empty()) {
    std::ostringstream out;
    cert.Dump(out);
    cert.Verify(cert.PublicKey());
    cert.Compare(ZEVAuth::Auth1Certificate(cert));
  }
  return 0;
}
