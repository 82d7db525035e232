// ElGamal encrypt, decrypt, sign and verify with the 2048/224 fixture key,
// against the same operations written with GMP (mpz_powm_sec for secret
// exponents, mpz_powm for verification). One 253-byte block per encryption.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "BenchMedians.h"
#include "GmpPeer.h"
#include "crypt/DerReader.h"
#include "crypt/ElGamalEngine.h"
#include "crypt/MD5Digest.h"

using authbench::Mpz;
using zevbench::Stopwatch;
using ZEVCryptMini::BigInteger;
using ZEVCryptMini::ElGamalEngine;

namespace {

// The same key in two forms: the DER bytes each engine reads, and the numbers GmpKey converts for
// GMP.
struct Key {
  std::vector<uint8_t> der;
  BigInteger p, q, g, y, x;
};

// Loaded from the fixture on first use and then shared. The reader moves forward through the file,
// so the calls must keep the order p, q, g, y, x.
const Key& key() {
  static const Key k = [] {
    Key out;
    std::ifstream in(std::string(ZEV_AUTH_FIXTURES) + "/elgamal-2048-224.der", std::ios::binary);
    out.der.assign(std::istreambuf_iterator<char>(in), {});
    ZEVCryptMini::DerReader reader;
    reader.Start(out.der, true);
    reader.ReadInteger(out.p);
    reader.ReadInteger(out.q);
    reader.ReadInteger(out.g);
    reader.ReadInteger(out.y);
    reader.ReadInteger(out.x);
    return out;
  }();
  return k;
}

struct GmpKey {
  GmpKey() : p(key().p), q(key().q), g(key().g), y(key().y), x(key().x) {}
  Mpz p, q, g, y, x;
};

// Verification is the public-exponent path; the secret-exponent operations
// are reported without goals of their own (their exponentiations have one in
// bench_auth_modpow).
constexpr double kVerifyGoal = 2.0;
using zevbench::kNoGoal;
using zevbench::reportPair;

// With its count byte a block is 254 bytes, or 2032 bits, so its number stays below the 2048-bit
// p.
const std::vector<uint8_t> kData(253, 0x5A);

void Encrypt(benchmark::State& state) {
  ElGamalEngine engine;
  engine.ReadPrivateKey(key().der);
  GmpKey k;
  Mpz m(BigInteger::fromBytes(kData)), r, a, b, pm1, gcd;
  gmp_randstate_t rs;
  gmp_randinit_default(rs);
  mpz_sub_ui(pm1.v, k.p.v, 1);
  Stopwatch ours, peer;
  std::vector<uint8_t> out;
  for (auto _ : state) {
    ours.time([&] { engine.Encrypt(kData, out); });
    peer.time([&] {
      // Draws r until it has no common factor with p - 1. As p is odd, p - 1 is even and an even r
      // would always fail; setting bit 0 avoids those draws.
      do {
        mpz_urandomb(r.v, rs, 2047);
        mpz_setbit(r.v, 0);
        mpz_gcd(gcd.v, r.v, pm1.v);
      } while (mpz_cmp_ui(gcd.v, 1) != 0);
      // The pair is a = g^r and b = y^r * m, both mod p.
      mpz_powm_sec(a.v, k.g.v, r.v, k.p.v);
      mpz_powm_sec(b.v, k.y.v, r.v, k.p.v);
      mpz_mul(b.v, b.v, m.v);
      mpz_mod(b.v, b.v, k.p.v);
    });
  }
  gmp_randclear(rs);
  reportPair(state, ours, peer, kNoGoal);
}

void Decrypt(benchmark::State& state) {
  ElGamalEngine engine;
  engine.ReadPrivateKey(key().der);
  std::vector<uint8_t> cipher;
  engine.Encrypt(kData, cipher);
  GmpKey k;
  // Both halves are 256 bytes, the size of p: a starts at offset 4, b at 4 + 256 = 260.
  Mpz a(BigInteger::fromBytes({cipher.data() + 4, 256})), b(BigInteger::fromBytes({cipher.data() + 260, 256})), s, m;
  Stopwatch ours, peer;
  ZEVCryptMini::SecureBytes plain;
  for (auto _ : state) {
    ours.time([&] { engine.Decrypt(cipher, plain); });
    peer.time([&] {
      // As y = g^x, a^x equals the y^r that masks m, so multiplying b by its inverse mod p leaves
      // m.
      mpz_powm_sec(s.v, a.v, k.x.v, k.p.v);
      mpz_invert(s.v, s.v, k.p.v);
      mpz_mul(m.v, b.v, s.v);
      mpz_mod(m.v, m.v, k.p.v);
    });
  }
  // The block's plain number is the data followed by its count byte.
  std::vector<uint8_t> block(kData);
  // GMP's result still carries the count byte, while the engine's output is compared with the data
  // alone.
  block.push_back(uint8_t(kData.size()));
  if (!std::equal(plain.begin(), plain.end(), kData.begin(), kData.end())) state.SkipWithError("decrypt failed");
  if (mpz_cmp(m.v, Mpz(BigInteger::fromBytes(block)).v) != 0) state.SkipWithError("GMP's plain number differs");
  reportPair(state, ours, peer, kNoGoal);
}

// Reads the 16 digest bytes as one number, most significant byte first, into h and returns that
// same h.
Mpz& digestNumber(Mpz& h) {
  ZEVCryptMini::MD5Digest md5;
  md5.Update(kData.data(), kData.size());
  const auto d = md5.Final();
  mpz_import(h.v, d.size(), 1, 1, 1, 0, d.data());
  return h;
}

void Sign(benchmark::State& state) {
  ElGamalEngine engine;
  engine.ReadPrivateKey(key().der);
  GmpKey k;
  Mpz h, nonce, r, s, qm4;
  digestNumber(h);
  mpz_sub_ui(qm4.v, k.q.v, 4);
  gmp_randstate_t rs;
  gmp_randinit_default(rs);
  Stopwatch ours, peer;
  std::vector<uint8_t> signature;
  for (auto _ : state) {
    ours.time([&] { engine.Sign(kData, signature); });
    peer.time([&] {
      // urandomm gives 0 to q - 5, so adding 2 puts the nonce in 2 to q - 3.
      mpz_urandomm(nonce.v, rs, qm4.v);
      mpz_add_ui(nonce.v, nonce.v, 2);
      mpz_powm_sec(r.v, k.g.v, nonce.v, k.p.v);
      mpz_add(r.v, r.v, h.v);
      mpz_mod(r.v, r.v, k.p.v);
      mpz_mod(r.v, r.v, k.q.v);
      // s = nonce - x * r mod q. The difference is usually negative; mpz_mod still returns a value
      // from 0 to q - 1.
      mpz_mul(s.v, k.x.v, r.v);
      mpz_sub(s.v, nonce.v, s.v);
      mpz_mod(s.v, s.v, k.q.v);
    });
  }
  gmp_randclear(rs);
  reportPair(state, ours, peer, kNoGoal);
}

void Verify(benchmark::State& state) {
  ElGamalEngine engine;
  engine.ReadPrivateKey(key().der);
  std::vector<uint8_t> signature;
  engine.Sign(kData, signature);
  GmpKey k;
  // The signature is r then s, 28 bytes each, as q has 224 bits.
  Mpz h, r(BigInteger::fromBytes({signature.data(), 28})), s(BigInteger::fromBytes({signature.data() + 28, 28})), gs, yr;
  digestNumber(h);
  Stopwatch ours, peer;
  bool ok = false;
  int peerOk = 0;
  for (auto _ : state) {
    ours.time([&] { ok = engine.Verify(kData, signature); });
    peer.time([&] {
      // As s = nonce - x * r and y = g^x, g^s * y^r gives back g^nonce mod p; h is then added as
      // in signing, and the sum mod q compared with r.
      mpz_powm(gs.v, k.g.v, s.v, k.p.v);
      mpz_powm(yr.v, k.y.v, r.v, k.p.v);
      mpz_mul(gs.v, gs.v, yr.v);
      mpz_mod(gs.v, gs.v, k.p.v);
      mpz_add(gs.v, gs.v, h.v);
      mpz_mod(gs.v, gs.v, k.q.v);
      peerOk = mpz_cmp(gs.v, r.v) == 0;
    });
  }
  // Checked after the loop, so it sees the results of the last pass and costs no measured time.
  if (!ok || !peerOk) state.SkipWithError("verification failed");
  reportPair(state, ours, peer, kVerifyGoal);
}

}  // namespace

BENCHMARK(Encrypt)->Apply(zevbench::repeatedPair)->MinTime(0.2);
BENCHMARK(Decrypt)->Apply(zevbench::repeatedPair)->MinTime(0.2);
BENCHMARK(Sign)->Apply(zevbench::repeatedPair)->MinTime(0.2);
BENCHMARK(Verify)->Apply(zevbench::repeatedPair)->MinTime(0.2);

int main(int argc, char** argv) {
  return zevbench::runWithPeerMedians(
      argc, argv, "GMP", "bench_auth_elgamal: the 2048/224 fixture key; each side reads the key once, outside the timed loop.");
}
