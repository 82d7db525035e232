// Modular exponentiation against GMP on the same numbers: moduli of 1024, 2048
// and 3072 bits, exponents of 160, 224, 256 bits and as long as the modulus.
// The secret-exponent path runs against mpz_powm_sec, the public one against
// mpz_powm. Both sides' results are compared after every repetition.
#include <benchmark/benchmark.h>

#include "BenchMedians.h"
#include "GmpPeer.h"
#include "crypt/BigInteger.h"
#include "crypt/RandomGenerator.h"

using authbench::Mpz;
using zevbench::Stopwatch;
using ZEVCryptMini::BigInteger;

namespace {

constexpr double kSecretGoal = 1.5;
constexpr double kPublicGoal = 2.0;

BigInteger exactBits(ZEVCryptMini::RandomGenerator& generator, unsigned bits) {
  for (;;) {
    BigInteger n = BigInteger::random(generator, bits);
    if (n.bitLength() == bits) return n;
  }
}

struct Operands {
  Operands(uint8_t seed, const benchmark::State& state) : generator(std::vector<uint8_t>{seed}) {
    const unsigned bits = unsigned(state.range(0));
    exponentBits = state.range(1) ? unsigned(state.range(1)) : bits;
    m = exactBits(generator, bits);
    m.setBit(0);
    base = BigInteger::random(generator, bits - 1);
    e = exactBits(generator, exponentBits);
  }
  ZEVCryptMini::RandomGenerator generator;
  unsigned exponentBits = 0;
  BigInteger m, base, e;
};

bool same(const BigInteger& ours, const Mpz& peer) { return mpz_cmp(Mpz(ours).v, peer.v) == 0; }

// args: modulus bits, exponent bits (0: as long as the modulus)
void ModPowSecret(benchmark::State& state) {
  const Operands o(1, state);
  Mpz gm(o.m), gb(o.base), ge(o.e), gr;
  Stopwatch ours, peer;
  BigInteger r;
  for (auto _ : state) {
    ours.time([&] { BigInteger::modPowSecret(r, o.base, o.e, o.m, o.exponentBits); });
    peer.time([&] { mpz_powm_sec(gr.v, gb.v, ge.v, gm.v); });
  }
  if (!same(r, gr)) state.SkipWithError("results differ");
  zevbench::reportPair(state, ours, peer, kSecretGoal);
}

// The public-exponent path (signature verification). The reciprocal of the
// modulus is computed once per key, as the ElGamal engine does, so it stays
// outside the timed loop (odd moduli do not use it); the Montgomery
// constants are computed inside, per call, as mpz_powm computes its own.
void ModPowPublic(benchmark::State& state) {
  const Operands o(2, state);
  BigInteger recip;
  int shift = 0;
  BigInteger::reciprocal(recip, shift, o.m);
  Mpz gm(o.m), gb(o.base), ge(o.e), gr;
  Stopwatch ours, peer;
  BigInteger r;
  for (auto _ : state) {
    ours.time([&] { BigInteger::modPow(r, o.base, o.e, o.m, recip, shift); });
    peer.time([&] { mpz_powm(gr.v, gb.v, ge.v, gm.v); });
  }
  if (!same(r, gr)) state.SkipWithError("results differ");
  zevbench::reportPair(state, ours, peer, kPublicGoal);
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int bits : {1024, 2048, 3072}) {
    for (int exponent : {160, 224, 256, 0}) b->Args({bits, exponent});
  }
  b->ArgNames({"modulus", "exponent"});
  zevbench::repeatedPair(b);
  b->MinTime(0.2);
}

}  // namespace

BENCHMARK(ModPowSecret)->Apply(Sizes);
BENCHMARK(ModPowPublic)->Apply(Sizes);

int main(int argc, char** argv) {
  return zevbench::runWithPeerMedians(
      argc, argv, "GMP",
      "bench_auth_modpow: exponent 0 means as long as the modulus. ModPowPublic is given the "
      "modulus's reciprocal computed once outside the timed loop, as the ElGamal engine reuses it per "
      "key; everything else is computed per call on both sides.");
}
