// Modular exponentiation against GMP's mpz_powm_sec on the same numbers:
// moduli of 1024, 2048 and 3072 bits, exponents of 160, 224 and full length.
// Counters: microseconds per call of each side and ours / GMP.
#include <benchmark/benchmark.h>

#include "GmpPeer.h"
#include "crypt/BigInteger.h"
#include "crypt/RandomGenerator.h"

using authbench::Mpz;
using authbench::Stopwatch;
using ZEVCryptMini::BigInteger;

namespace {

BigInteger exactBits(ZEVCryptMini::RandomGenerator& generator, unsigned bits) {
  for (;;) {
    BigInteger n = BigInteger::random(generator, bits);
    if (n.bitLength() == bits) return n;
  }
}

void report(benchmark::State& state, const Stopwatch& ours, const Stopwatch& peer, const char* oursName) {
  const double n = double(state.iterations());
  state.counters[oursName] = ours.seconds() / n * 1e6;
  state.counters["gmp_us"] = peer.seconds() / n * 1e6;
  state.counters["ratio"] = ours.seconds() / peer.seconds();
}

// args: modulus bits, exponent bits (0: as long as the modulus)
void ModPowSecret(benchmark::State& state) {
  ZEVCryptMini::RandomGenerator generator(std::vector<uint8_t>{1});
  const unsigned bits = unsigned(state.range(0));
  const unsigned exponentBits = state.range(1) ? unsigned(state.range(1)) : bits;
  BigInteger m = exactBits(generator, bits);
  m.setBit(0);
  const BigInteger base = BigInteger::random(generator, bits - 1);
  const BigInteger e = exactBits(generator, exponentBits);
  Mpz gm(m), gb(base), ge(e), gr;
  Stopwatch ours, peer;
  BigInteger r;
  for (auto _ : state) {
    ours.time([&] { BigInteger::modPowSecret(r, base, e, m, exponentBits); });
    peer.time([&] { mpz_powm_sec(gr.v, gb.v, ge.v, gm.v); });
  }
  if (mpz_cmp(Mpz(r).v, gr.v) != 0) state.SkipWithError("results differ");
  report(state, ours, peer, "ours_us");
}

// The public-exponent path (Barrett reduction, verification) against the same peer.
void ModPowPublic(benchmark::State& state) {
  ZEVCryptMini::RandomGenerator generator(std::vector<uint8_t>{2});
  const unsigned bits = unsigned(state.range(0));
  const unsigned exponentBits = state.range(1) ? unsigned(state.range(1)) : bits;
  BigInteger m = exactBits(generator, bits);
  m.setBit(0);
  BigInteger recip;
  int shift = 0;
  BigInteger::reciprocal(recip, shift, m);
  const BigInteger base = BigInteger::random(generator, bits - 1);
  const BigInteger e = exactBits(generator, exponentBits);
  Mpz gm(m), gb(base), ge(e), gr;
  Stopwatch ours, peer;
  BigInteger r;
  for (auto _ : state) {
    ours.time([&] { BigInteger::modPow(r, base, e, m, recip, shift); });
    peer.time([&] { mpz_powm_sec(gr.v, gb.v, ge.v, gm.v); });
  }
  if (mpz_cmp(Mpz(r).v, gr.v) != 0) state.SkipWithError("results differ");
  report(state, ours, peer, "ours_us");
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int bits : {1024, 2048, 3072}) {
    for (int exponent : {160, 224, 0}) b->Args({bits, exponent});
  }
  b->ArgNames({"modulus", "exponent"})->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(ModPowSecret)->Apply(Sizes);
BENCHMARK(ModPowPublic)->Apply(Sizes);
BENCHMARK_MAIN();
