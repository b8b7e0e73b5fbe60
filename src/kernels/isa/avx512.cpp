// The kernels compiled for AVX-512 (F, VL, BW, DQ), eight doubles a vector.
#include "kernels/isa/vector_code.h"

#if defined(__x86_64__)

#include <immintrin.h>

#include "kernels/isa/before_region.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512vl,avx512bw,avx512dq,avx2,fma"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512vl,avx512bw,avx512dq,avx2,fma")
#endif

#include "kernels/ops/avx512_ops.h"
#include "kernels/isa/code_of.h"

namespace velumor {
namespace {
constexpr VectorCode kCode = CodeOf<Avx512Ops>();
}  // namespace
}  // namespace velumor

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace velumor {
VectorCode Avx512Code() { return kCode; }
}  // namespace velumor

#else

namespace velumor {
VectorCode Avx512Code() { return {}; }
}  // namespace velumor

#endif
