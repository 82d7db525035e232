// The player's table-driven trigonometry and vector length against the C
// library's floating-point functions on the same inputs. Prints the ratio.

#include <benchmark/benchmark.h>

#include "BenchMedians.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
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

void BM_FixedGeometry(benchmark::State& state) {
  const Inputs& in = TheInputs();
  for (auto _ : state) {
    int64_t sum = 0;
    for (size_t i = 0; i < in.angles.size(); ++i) {
      sum += vimbo::FixedSin(in.angles[i]) + vimbo::FixedCos(in.angles[i]);
      sum += vimbo::FixedAtan2(in.ys[i], in.xs[i]) + vimbo::VectorLength({in.xs[i], in.ys[i]});
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_FixedGeometry);

void BM_LibmGeometry(benchmark::State& state) {
  const Inputs& in = TheInputs();
  const double toRadians = 3.14159265358979323846 / 180.0 / 65536.0;
  for (auto _ : state) {
    double sum = 0;
    for (size_t i = 0; i < in.angles.size(); ++i) {
      double a = in.angles[i] * toRadians;
      sum += std::sin(a) + std::cos(a);
      sum += std::atan2(static_cast<double>(in.ys[i]), static_cast<double>(in.xs[i])) +
             std::hypot(static_cast<double>(in.xs[i]), static_cast<double>(in.ys[i]));
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_LibmGeometry);

}  // namespace

int main(int argc, char** argv) {
  return zevbench::runWithRatios(argc, argv, {
      {"fixed-point tables / libm doubles (sin, cos, atan2, length)", "BM_FixedGeometry", "BM_LibmGeometry"},
  });
}
