#pragma once
// Whether code may take the paths chosen by the processor's optional
// instruction sets (AVX, AVX2, AVX-512, BMI2). Each such path asks both the
// processor and this; every path has a portable twin with the same results.
//
// ZEV_PORTABLE_CODE=1 in the environment at start-up keeps every program on
// the portable twins, so that a machine with the extensions can check the
// paths that processors without them take. Read once; thread-safe.

namespace plat {

bool processorExtensionsAllowed();

}  // namespace plat
