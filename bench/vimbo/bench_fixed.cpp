// The player's table-driven trigonometry and vector length against the C
// library's floating-point functions on the same inputs, one function per
// ratio (a ratio above 1 is where fixed point loses). No goals: the fixed-point
// results are the ones the movies' arithmetic fixes, whatever they cost.

#include <benchmark/benchmark.h>

#include "BenchMedians.h"

#include <cmath>
#include <vector>

#include "vimbo/core/fixed_point.h"
#include "vimbo/core/fixed_trig.h"

namespace {

struct Inputs {
  std::vector<int32_t> angles, xs, ys;
  Inputs() {
    uint32_t seed = 12345;
    for (int i = 0; i < 4096; ++i) {
      seed = seed * 1103515245u + 12345u;
      angles.push_back(static_cast<int32_t>(seed % (720u << 16)) - (360 << 16));
      xs.push_back(static_cast<int32_t>(seed >> 8) % 20000 - 10000);
      ys.push_back(static_cast<int32_t>(seed >> 4) % 20000 - 10000);
    }
  }
};

const Inputs& TheInputs() {
  static const Inputs inputs;
  return inputs;
}

constexpr double kToRadians = 3.14159265358979323846 / 180.0 / 65536.0;

// One function at a time, so the ratio says where fixed point wins or loses.
void BM_FixedSin(benchmark::State& state) {
  const Inputs& in = TheInputs();
  for (auto _ : state) {
    int64_t sum = 0;
    for (int32_t a : in.angles) sum += vimbo::FixedSin(a);
    benchmark::DoNotOptimize(sum);
  }
}

void BM_LibmSin(benchmark::State& state) {
  const Inputs& in = TheInputs();
  for (auto _ : state) {
    double sum = 0;
    for (int32_t a : in.angles) sum += std::sin(a * kToRadians);
    benchmark::DoNotOptimize(sum);
  }
}

void BM_FixedCos(benchmark::State& state) {
  const Inputs& in = TheInputs();
  for (auto _ : state) {
    int64_t sum = 0;
    for (int32_t a : in.angles) sum += vimbo::FixedCos(a);
    benchmark::DoNotOptimize(sum);
  }
}

void BM_LibmCos(benchmark::State& state) {
  const Inputs& in = TheInputs();
  for (auto _ : state) {
    double sum = 0;
    for (int32_t a : in.angles) sum += std::cos(a * kToRadians);
    benchmark::DoNotOptimize(sum);
  }
}

void BM_FixedAtan2(benchmark::State& state) {
  const Inputs& in = TheInputs();
  for (auto _ : state) {
    int64_t sum = 0;
    for (size_t i = 0; i < in.xs.size(); ++i) sum += vimbo::FixedAtan2(in.ys[i], in.xs[i]);
    benchmark::DoNotOptimize(sum);
  }
}

void BM_LibmAtan2(benchmark::State& state) {
  const Inputs& in = TheInputs();
  for (auto _ : state) {
    double sum = 0;
    for (size_t i = 0; i < in.xs.size(); ++i)
      sum += std::atan2(static_cast<double>(in.ys[i]), static_cast<double>(in.xs[i]));
    benchmark::DoNotOptimize(sum);
  }
}

void BM_FixedLength(benchmark::State& state) {
  const Inputs& in = TheInputs();
  for (auto _ : state) {
    int64_t sum = 0;
    for (size_t i = 0; i < in.xs.size(); ++i) sum += vimbo::VectorLength({in.xs[i], in.ys[i]});
    benchmark::DoNotOptimize(sum);
  }
}

// A plain square root of the sum of squares: what a length needs (std::hypot
// also guards against overflow and rounds more carefully, which costs more).
void BM_SqrtLength(benchmark::State& state) {
  const Inputs& in = TheInputs();
  for (auto _ : state) {
    double sum = 0;
    for (size_t i = 0; i < in.xs.size(); ++i) {
      const double x = in.xs[i], y = in.ys[i];
      sum += std::sqrt(x * x + y * y);
    }
    benchmark::DoNotOptimize(sum);
  }
}

BENCHMARK(BM_FixedSin);
BENCHMARK(BM_LibmSin);
BENCHMARK(BM_FixedCos);
BENCHMARK(BM_LibmCos);
BENCHMARK(BM_FixedAtan2);
BENCHMARK(BM_LibmAtan2);
BENCHMARK(BM_FixedLength);
BENCHMARK(BM_SqrtLength);

}  // namespace

int main(int argc, char** argv) {
  return zevbench::runWithRatios(argc, argv, {
      {"fixed-point sine / libm sin", "BM_FixedSin", "BM_LibmSin", zevbench::kNoGoal, 1, "libm"},
      {"fixed-point cosine / libm cos", "BM_FixedCos", "BM_LibmCos", zevbench::kNoGoal, 1, "libm"},
      {"fixed-point atan2 / libm atan2", "BM_FixedAtan2", "BM_LibmAtan2", zevbench::kNoGoal, 1, "libm"},
      {"fixed-point vector length / sqrt(x*x + y*y)", "BM_FixedLength", "BM_SqrtLength", zevbench::kNoGoal, 1, "sqrt"},
  }, true);
}
