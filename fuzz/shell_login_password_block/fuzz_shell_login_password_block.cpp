// A decrypted remembered-password block of the older shells, as any bytes and
// any claimed size: a password is only ever read from inside the block, and a
// block the reader accepts at the block's own size is exactly the block the
// writer makes of that password.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "login/PasswordBlock.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte shortens the size the caller claims (a block read short).
  const size_t claimed = size - 1 - (data[0] % 8 < size - 1 ? data[0] % 8 : 0);
  // An exact copy, so a read past the claimed size is caught.
  std::vector<uint8_t> block(data + 1, data + 1 + claimed);
  const auto password = shell::ParsePasswordBlock(block.data(), block.size());
  if (!password) return 0;
  check(block.size() >= shell::kPasswordBlockSize);
  check(password->size() + 4 <= block.size());
  if (block.size() == shell::kPasswordBlockSize && password->size() <= shell::kPasswordBlockSize - 4) {
    const std::vector<uint8_t> rebuilt = shell::BuildPasswordBlock(*password);
    check(rebuilt == block);
  }
  return 0;
}
