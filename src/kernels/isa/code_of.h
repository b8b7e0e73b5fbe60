// The algorithms of one instruction set, from its operations (ops/*_ops.h):
// included once by each isa/*.cpp inside the region compiled for that set,
// whose one use of CodeOf is the set's whole copy of the kernels.
#ifndef VELUMOR_KERNELS_ISA_CODE_OF_H
#define VELUMOR_KERNELS_ISA_CODE_OF_H

#include "kernels/algorithms/down_stripes_kernel.h"
#include "kernels/algorithms/up_lanes_kernel.h"
#include "kernels/algorithms/up_output_lanes_kernel.h"
#include "kernels/isa/vector_code.h"

namespace velumor {
namespace {

template <typename Ops>
void WidenFrame(const short* src, float* dst, int count, int scale) {
    Ops::WidenSamples(src, dst, count, static_cast<float>(scale));
}

template <typename Ops>
constexpr VectorCode CodeOf() {
    VectorCode code;
    code.lanes = Ops::kLanes;
    code.window = Ops::kWindow;
    code.outputGroups = Ops::kOutputGroups;
    code.copy = WidenFrame<Ops>;
    code.downStripes = DownStripesKernel<Ops>::Convert;
    code.upSlotLanes = UpLanesKernel<Ops>::Convert;
    code.upOutputLanes = UpOutputLanesKernel<Ops>::Convert;
    return code;
}

}  // namespace
}  // namespace velumor

#endif
