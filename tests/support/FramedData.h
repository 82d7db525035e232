#pragma once
// Test data for downloads: bytes that compress about as the game's files do,
// and the "ZIP " framing made with zlib itself (the uncompressed length, a
// zero word and the Adler-32 as big-endian words, then raw deflate).

#include <zlib.h>

#include <cstdint>
#include <string>

// Words in a pseudo-random order, cut to `size` bytes.
inline std::string wordData(size_t size, uint32_t seed = 4242) {
  static const char* words[] = {"word ", "game ", "score ", "round ", "player ", "letter ", "bonus ", "time "};
  std::string data;
  data.reserve(size + 16);
  while (data.size() < size) {
    seed = seed * 1103515245u + 12345u;
    data += words[(seed >> 16) % 8];
    if ((seed >> 8) % 13 == 0) data += std::to_string(seed % 1000) + "\r\n";
  }
  data.resize(size);
  return data;
}

// Bytes that do not compress.
inline std::string noiseData(size_t size, uint32_t seed = 99) {
  std::string s(size, '\0');
  for (char& c : s) {
    seed = seed * 1103515245u + 12345u;
    c = static_cast<char>(seed >> 24);
  }
  return s;
}

// The framed form of `data`; damageCheck spoils the Adler-32.
inline std::string zipFrame(const std::string& data, bool damageCheck = false, int level = 9) {
  z_stream z{};
  deflateInit2(&z, level, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  std::string packed(deflateBound(&z, data.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(packed.data());
  z.avail_out = static_cast<uInt>(packed.size());
  deflate(&z, Z_FINISH);
  packed.resize(z.total_out);
  deflateEnd(&z);
  uint32_t adler =
      static_cast<uint32_t>(adler32(1, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
  if (damageCheck) adler ^= 1;
  std::string out = "ZIP ";
  for (uint32_t word : {static_cast<uint32_t>(data.size()), 0u, adler})
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((word >> shift) & 0xFF);
  return out + packed;
}
