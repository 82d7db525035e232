/*
 * Runs a 16-round Feistel cipher over 8-byte blocks and builds CBC and a length-framed message
 * format on top of it. SetKey has to succeed first: it fills p_ and s_ by running Encrypt over the
 * tables while they are still being replaced. The block methods turn bytes into two big-endian
 * words and back, the CBC methods chain those blocks in place, and the framed pair adds the length
 * and padding. Only the framed pair tests keyed_; callers of the block and CBC methods must make
 * sure of the key themselves.
 */
#include "crypt/BlowfishCipher.h"

#include <cstring>

#include "crypt/BlowfishTables.h"

namespace ZEVCryptMini {

namespace {

uint32_t loadBig(const uint8_t* b) {
  return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
}

void storeBig(uint8_t* b, uint32_t v) {
  b[0] = uint8_t(v >> 24);
  b[1] = uint8_t(v >> 16);
  b[2] = uint8_t(v >> 8);
  b[3] = uint8_t(v);
}

}  // namespace

BlowfishCipher::Block BlowfishCipher::BlockFormatIv() {
  // Changing this breaks every stored and exchanged message.
  return {0x7C, 0x2E, 0x91, 0x05, 0xD3, 0x48, 0xBA, 0x6F};
}

BlowfishCipher::BlowfishCipher() {
  std::memcpy(p_, blowfish::kInitialP, sizeof p_);
  std::memcpy(s_, blowfish::kInitialS, sizeof s_);
}

BlowfishCipher::~BlowfishCipher() {
  secureWipe(p_, sizeof p_);
  secureWipe(s_, sizeof s_);
  secureWipe(chaining_.data(), chaining_.size());
}

// Each byte of x picks from its own box, top byte first: 0x01020304 reads s_[0][1], s_[1][2],
// s_[2][3] and s_[3][4]. The additions rely on unsigned wrap-around at 32 bits.
uint32_t BlowfishCipher::F(uint32_t x) const {
  return ((s_[0][x >> 24] + s_[1][(x >> 16) & 0xFF]) ^ s_[2][(x >> 8) & 0xFF]) + s_[3][x & 0xFF];
}

// Two rounds per pass let the halves trade roles without a swap; the crossed assignment at the end
// belongs to the cipher, and Decrypt depends on it.
void BlowfishCipher::Encrypt(uint32_t& left, uint32_t& right) const {
  uint32_t l = left, r = right;
  for (int i = 0; i < 16; i += 2) {
    l ^= p_[i];
    r ^= F(l);
    r ^= p_[i + 1];
    l ^= F(r);
  }
  l ^= p_[16];
  r ^= p_[17];
  left = r;
  right = l;
}

// The same network with p_ taken from 17 down to 0, which undoes Encrypt.
void BlowfishCipher::Decrypt(uint32_t& left, uint32_t& right) const {
  uint32_t l = left, r = right;
  for (int i = 17; i > 1; i -= 2) {
    l ^= p_[i];
    r ^= F(l);
    r ^= p_[i - 1];
    l ^= F(r);
  }
  l ^= p_[1];
  r ^= p_[0];
  left = r;
  right = l;
}

bool BlowfishCipher::SetKey(std::span<const uint8_t> key) {
  // Start from the initial tables again, or a second key would be mixed into the first key's
  // schedule.
  std::memcpy(p_, blowfish::kInitialP, sizeof p_);
  std::memcpy(s_, blowfish::kInitialS, sizeof s_);
  keyed_ = false;
  if (key.size() < 5 || key.size() > 56) return false;
  std::size_t at = 0;
  for (uint32_t& word : p_) {
    uint32_t k = 0;
    for (int b = 0; b < 4; ++b) {
      // The key repeats cyclically over the 72 bytes of p_: a 5-byte key gives bytes 0 1 2 3, then
      // 4 0 1 2, and so on.
      k = (k << 8) | key[at];
      at = (at + 1) % key.size();
    }
    word ^= k;
  }
  uint32_t l = 0, r = 0;
  for (int i = 0; i < 18; i += 2) {
    // l and r carry over from call to call, and each result is stored before the next call uses
    // the tables, so the order of these loops is part of the key schedule.
    Encrypt(l, r);
    p_[i] = l;
    p_[i + 1] = r;
  }
  for (auto& box : s_) {
    for (int i = 0; i < 256; i += 2) {
      Encrypt(l, r);
      box[i] = l;
      box[i + 1] = r;
    }
  }
  keyed_ = true;
  return true;
}

void BlowfishCipher::EncryptBlock(uint8_t block[8]) const {
  uint32_t l = loadBig(block), r = loadBig(block + 4);
  Encrypt(l, r);
  storeBig(block, l);
  storeBig(block + 4, r);
}

void BlowfishCipher::DecryptBlock(uint8_t block[8]) const {
  uint32_t l = loadBig(block), r = loadBig(block + 4);
  Decrypt(l, r);
  storeBig(block, l);
  storeBig(block + 4, r);
}

void BlowfishCipher::EncryptCbc(const Block& iv, uint8_t* data, std::size_t n) const {
  Block chain = iv;
  for (std::size_t at = 0; at + 8 <= n; at += 8) {
    for (int i = 0; i < 8; ++i) chain[i] ^= data[at + i];
    EncryptBlock(chain.data());
    std::memcpy(data + at, chain.data(), 8);
  }
}

void BlowfishCipher::DecryptCbc(const Block& iv, uint8_t* data, std::size_t n) const {
  Block chain = iv;
  for (std::size_t at = 0; at + 8 <= n; at += 8) {
    Block cipher;
    // Keep the cipher block before it is overwritten in place, since the next block is XORed with
    // it.
    std::memcpy(cipher.data(), data + at, 8);
    DecryptBlock(data + at);
    for (int i = 0; i < 8; ++i) data[at + i] ^= chain[i];
    chain = cipher;
  }
}

bool BlowfishCipher::EncryptBlockFormat(std::span<const uint8_t> data, std::vector<uint8_t>& out) {
  out.clear();
  if (!keyed_ || data.size() > 0x7FFFFFF0) return false;
  const std::size_t length = data.size();
  // At least one byte is added: 5 data bytes get 7 and 4 data bytes get 8, both making 16.
  const std::size_t padding = 8 - (length + 4) % 8;
  SecureBytes framed(4 + length + padding, 0);
  for (int i = 0; i < 4; ++i) framed[i] = uint8_t(length >> (8 * i));
  std::copy(data.begin(), data.end(), framed.begin() + 4);
  chaining_ = BlockFormatIv();
  EncryptCbc(chaining_, framed.data(), framed.size());
  std::memcpy(chaining_.data(), framed.data() + framed.size() - 8, 8);
  out.assign(framed.begin(), framed.end());
  return true;
}

bool BlowfishCipher::DecryptBlockFormat(std::span<const uint8_t> cipher, SecureBytes& out) {
  out.clear();
  const std::size_t total = cipher.size();
  if (!keyed_ || total == 0 || total % 8 != 0) return false;
  SecureBytes plain(cipher.begin(), cipher.end());
  chaining_ = BlockFormatIv();
  DecryptCbc(chaining_, plain.data(), plain.size());
  std::memcpy(chaining_.data(), cipher.data() + total - 8, 8);
  const int32_t length =
      int32_t(uint32_t(plain[0]) | uint32_t(plain[1]) << 8 | uint32_t(plain[2]) << 16 | uint32_t(plain[3]) << 24);
  const int64_t t = int64_t(total);
  // For 16 cipher bytes the length must be 4 to 12. The lower bound starts at 13 because total -
  // 12 is not positive below that.
  if (length < 0 || length > t - 4 || (t >= 13 && length < t - 12)) return false;
  out.assign(plain.begin() + 4, plain.begin() + 4 + length);
  return true;
}

}  // namespace ZEVCryptMini
