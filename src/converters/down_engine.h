// The private half of a CDownSampler: the view of its arrays and the kernel
// chosen for them, whose table (frame copy and kernel) every frame runs
// through. The converter holds one engine, chosen at construction; tests
// and benchmarks build others for the same converter to run every kernel.
#ifndef VELUMOR_CONVERTERS_DOWN_ENGINE_H
#define VELUMOR_CONVERTERS_DOWN_ENGINE_H

#include <memory>

#include "kernels/down_kernel.h"
#include "kernels/down_view.h"
#include "kernels/kernel_path.h"

class CDownSampler;

namespace velumor {

// A CDownSampler's members as an engine sees them (its Work allocated for
// DownWorkCapacity).
DownView ViewOf(const CDownSampler& converter);

class DownEngine {
public:
    DownEngine(const DownView& view, DownKernel kernel);

    // The engine of the fastest path the processor runs, or of the scalar
    // definition where that path's kernel does not take the geometry.
    static std::unique_ptr<DownEngine> ForView(const DownView& view);
    static std::unique_ptr<DownEngine> ForConverter(const CDownSampler& converter) {
        return ForView(ViewOf(converter));
    }

    // The kernel a path runs for this geometry (its stripes on a vector
    // path); null when the processor lacks the path or its kernel does not
    // take the geometry.
    static std::unique_ptr<DownEngine> OnPath(const DownView& view, KernelPath path);
    static std::unique_ptr<DownEngine> OnPath(const CDownSampler& converter, KernelPath path) {
        return OnPath(ViewOf(converter), path);
    }

    KernelPath Path() const { return kernel_.path; }

    // One frame of the converter's stream: InputLength samples from src,
    // OutputLength to dst (as CDownSampler::Conversion).
    void Convert(const short* src, short* dst);

private:
    DownView view_;
    DownKernel kernel_;
};

}  // namespace velumor

#endif
