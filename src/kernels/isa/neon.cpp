// The kernels compiled for Advanced SIMD (NEON), the aarch64 baseline, two
// doubles a vector; no target region is needed.
#include "kernels/isa/vector_code.h"

#if defined(__aarch64__)

#include <arm_neon.h>

#include "kernels/isa/before_region.h"
#include "kernels/ops/neon_ops.h"
#include "kernels/isa/code_of.h"

namespace velumor {
VectorCode NeonCode() { return CodeOf<NeonOps>(); }
}  // namespace velumor

#else

namespace velumor {
VectorCode NeonCode() { return {}; }
}  // namespace velumor

#endif
