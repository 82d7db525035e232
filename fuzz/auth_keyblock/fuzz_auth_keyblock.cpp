// Unpacks outside bytes as a key block, then checks a certificate against it.
#include <cstddef>
#include <cstdint>
#include <sstream>

#include "Auth1Certificate.h"
#include "Auth1PublicKeyBlock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ZEVAuth::Auth1PublicKeyBlock block(data, size);
  if (!block.Raw().empty()) {
    std::ostringstream out;
    block.Dump(out);
    if (block.NumKeys() > 0) block.Verify(block.Keys()[0]);
    ZEVAuth::Auth1Certificate cert(data, size);
    block.VerifyCertificate(cert);
  }
  return 0;
}
