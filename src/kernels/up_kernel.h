// What computes an upsampler's outputs once Work holds the frame, and the
// algorithms that can.
#ifndef VELUMOR_KERNELS_UP_KERNEL_H
#define VELUMOR_KERNELS_UP_KERNEL_H

#include <memory>

#include "kernels/kernel_path.h"
#include "kernels/up_view.h"

namespace velumor {

// Writes the outputs of a frame to dst. A kernel lays out what it needs at
// construction, from the view's position tables, and keeps the view, whose
// arrays never move; it reads the coefficients on every frame. Every kernel
// gives the scalar kernel's bits.
class UpKernel {
public:
    virtual ~UpKernel() = default;
    virtual void Convert(short* dst) = 0;
};

// The literal definition, one output at a time; takes every geometry.
std::unique_ptr<UpKernel> MakeScalarUpKernel(const UpView& view);

// Vectors of neighbouring grid values per input position
// (layout/up_lanes.h) on a vector path; null where the processor lacks the
// path, a sum has no taps, or a position or phase lies outside the frame.
std::unique_ptr<UpKernel> MakeLanesUpKernel(const UpView& view, KernelPath path);

}  // namespace velumor

#endif
