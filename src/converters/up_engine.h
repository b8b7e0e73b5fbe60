// The private half of an upsampler: the kernel that computes its outputs,
// with the layout and scratch that kernel built, and the copy of each frame
// into Work. A converter holds one engine, chosen at construction; tests
// and benchmarks build others for the same converter to run every kernel.
#ifndef VELUMOR_CONVERTERS_UP_ENGINE_H
#define VELUMOR_CONVERTERS_UP_ENGINE_H

#include <memory>

#include "kernels/frame_copy.h"
#include "kernels/kernel_path.h"
#include "kernels/up_kernel.h"
#include "kernels/up_view.h"

class CUpSampler;

namespace velumor {

// A CUpSampler's members as an engine sees them.
UpView ViewOf(const CUpSampler& converter);

class UpEngine {
public:
    UpEngine(std::unique_ptr<UpKernel> kernel, KernelPath path, const UpView& view);

    // The engine of the fastest path the processor runs, or of the scalar
    // definition where that path's kernel does not take the geometry.
    static std::unique_ptr<UpEngine> ForView(const UpView& view);
    static std::unique_ptr<UpEngine> ForConverter(const CUpSampler& converter) {
        return ForView(ViewOf(converter));
    }

    // The kernel a path runs for this geometry (its lanes on a vector
    // path); null when the processor lacks the path or its kernel does not
    // take the geometry.
    static std::unique_ptr<UpEngine> OnPath(const UpView& view, KernelPath path);
    static std::unique_ptr<UpEngine> OnPath(const CUpSampler& converter, KernelPath path) {
        return OnPath(ViewOf(converter), path);
    }

    KernelPath Path() const { return path_; }

    // One frame of the converter's stream: InputLength samples from src,
    // OutputLength to dst (as CUpSampler::Conversion).
    void Convert(const short* src, short* dst);

private:
    std::unique_ptr<UpKernel> kernel_;
    KernelPath path_;
    FrameCopy copy_;
    UpView view_;
};

}  // namespace velumor

#endif
