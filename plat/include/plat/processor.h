#pragma once
// The processor's optional instruction sets, as the paths chosen by them
// ask: a feature counts when the processor and the system have it and the
// program may use it. Every such path has a portable twin with the same
// results.
//
// ZEV_PORTABLE_CODE=1 in the environment at start-up keeps every program on
// the portable twins, so that a machine with the extensions can check the
// paths that processors without them take. Read once; thread-safe, and safe
// to ask from other libraries' start-up.

namespace plat {

enum class ProcessorFeature { avx, avx2, avx512f, avx512bw, avx512vbmi, bmi2 };

bool processorHas(ProcessorFeature feature);

}  // namespace plat
