// The kernels compiled for WebAssembly's 128-bit SIMD, two doubles a
// vector, in builds made with -msimd128 (the whole module then needs it).
#include "kernels/isa/vector_code.h"

#if defined(__wasm_simd128__)

#include <wasm_simd128.h>

#include "kernels/isa/before_region.h"
#include "kernels/ops/simd128_ops.h"
#include "kernels/isa/code_of.h"

namespace velumor {
VectorCode Simd128Code() { return CodeOf<Simd128Ops>(); }
}  // namespace velumor

#else

namespace velumor {
VectorCode Simd128Code() { return {}; }
}  // namespace velumor

#endif
