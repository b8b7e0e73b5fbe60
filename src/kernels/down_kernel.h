// A downsampler's kernel: what computes outputs 1 .. OutputLength - 1 of a
// frame once Work holds it, as one small table of plain functions chosen
// when the kernel is built, with what it laid out for the geometry.
#ifndef VELUMOR_KERNELS_DOWN_KERNEL_H
#define VELUMOR_KERNELS_DOWN_KERNEL_H

#include <memory>
#include <optional>

#include "kernels/down_view.h"
#include "kernels/frame_copy.h"
#include "kernels/kernel_path.h"
#include "kernels/layout/down_stripes.h"

namespace velumor {

// The plan a kernel's layout built (never written after) and the scratch
// it writes on every frame; both empty for the scalar definition.
struct DownLayout {
    std::unique_ptr<const DownStripes> stripes;
    DownStripesScratch scratch;
};

// Writes outputs 1 .. OutputLength - 1 of the frame in view.work to
// dst[0 .. OutputLength - 2]. Reads the coefficients on every frame.
using DownConvert = void (*)(const DownView& view, DownLayout& layout, short* dst);

struct DownKernel {
    KernelPath path = KernelPath::kScalar;
    FrameCopy copy = nullptr;  // the frame into Work
    DownConvert convert = nullptr;
    DownLayout layout;
};

// The kernel of a path for a geometry: the scalar definition takes every
// one; a vector path's stripes (layout/down_stripes.h) take those whose
// positions grow along the frame. Empty where the processor lacks the path
// or its layout does not take the geometry. Every kernel gives the scalar
// definition's bits.
std::optional<DownKernel> DownKernelFor(const DownView& view, KernelPath path);

}  // namespace velumor

#endif
