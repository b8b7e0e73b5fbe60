// The kernels compiled for SSE2, the x86-64 baseline, two doubles a vector;
// no target region is needed.
#include "kernels/isa/vector_code.h"

#if defined(__x86_64__)

#include <emmintrin.h>

#include "kernels/isa/before_region.h"
#include "kernels/ops/sse2_ops.h"
#include "kernels/isa/code_of.h"

namespace velumor {
VectorCode Sse2Code() { return CodeOf<Sse2Ops>(); }
}  // namespace velumor

#else

namespace velumor {
VectorCode Sse2Code() { return {}; }
}  // namespace velumor

#endif
