// The kernels compiled for AVX2 and FMA, four doubles a vector.
#include "kernels/isa/vector_code.h"

#if defined(__x86_64__)

#include <immintrin.h>

#include "kernels/isa/before_region.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,fma"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,fma")
#endif

#include "kernels/ops/avx2_ops.h"
#include "kernels/isa/code_of.h"

namespace velumor {
namespace {
constexpr VectorCode kCode = CodeOf<Avx2Ops>();
}  // namespace
}  // namespace velumor

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace velumor {
VectorCode Avx2Code() { return kCode; }
}  // namespace velumor

#else

namespace velumor {
VectorCode Avx2Code() { return {}; }
}  // namespace velumor

#endif
