// An upsampler's kernel: what computes the outputs of a frame once Work
// holds it, as one small table of plain functions chosen when the kernel is
// built, with what it laid out for the geometry.
#ifndef VELUMOR_KERNELS_UP_KERNEL_H
#define VELUMOR_KERNELS_UP_KERNEL_H

#include <memory>
#include <optional>

#include "kernels/frame_copy.h"
#include "kernels/kernel_path.h"
#include "kernels/layout/up_lanes.h"
#include "kernels/layout/up_output_lanes.h"
#include "kernels/up_view.h"

namespace velumor {

// The plan of the layout a kernel runs (never written after, so shared by
// the kernels of converters with the same geometry) and the scratch it
// writes; all empty for the scalar definition.
struct UpLayout {
    std::shared_ptr<const UpLanes> slotLanes;
    UpLanesScratch slotScratch;
    std::shared_ptr<const UpOutputLanes> outputLanes;
    UpOutputLanesScratch outputScratch;
};

// Writes the OutputLength outputs of the frame in view.work to dst.
using UpConvert = void (*)(const UpView& view, UpLayout& layout, short* dst);

struct UpKernel {
    KernelPath path = KernelPath::kScalar;
    FrameCopy copy = nullptr;  // the frame, times Factor, into Work
    UpConvert convert = nullptr;
    UpLayout layout;
};

// Which layout a vector path runs: the one the cost model finds cheaper for
// the geometry, or one named (for the tests and benchmarks of each).
enum class UpLayoutChoice {
    kCheapest,
    kSlotLanes,    // layout/up_lanes.h
    kOutputLanes,  // layout/up_output_lanes.h
};

// The kernel of a path for a geometry: the scalar definition takes every
// one; a vector path's layouts take those whose sums have taps and whose
// positions and phases lie inside the frame. Empty where the processor
// lacks the path or the layout does not take the geometry (the scalar path
// ignores `choice`). Every kernel gives the scalar definition's bits.
std::optional<UpKernel> UpKernelFor(const UpView& view, KernelPath path,
                                    UpLayoutChoice choice = UpLayoutChoice::kCheapest);

// The same without scratch: the prototype of the kernels of converters
// with this geometry and coefficients, which SharedUpKernel gives each.
std::optional<UpKernel> UpKernelPrototypeFor(const UpView& view, KernelPath path,
                                             UpLayoutChoice choice = UpLayoutChoice::kCheapest);

// The kernel of another converter with the geometry and coefficients of the
// one `prototype` was built for: the prototype's code and plan, and, where
// the coefficients are fixed, its coefficient blocks, all shared read-only;
// scratch of its own. Throws std::bad_alloc.
UpKernel SharedUpKernel(const UpKernel& prototype);

}  // namespace velumor

#endif
