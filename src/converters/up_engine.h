// The private half of an upsampler: the view of its arrays and the kernel
// chosen for them, whose table (frame copy and kernel) every frame runs
// through. A converter holds one engine, chosen at construction; tests and
// benchmarks build others for the same converter to run every kernel.
#ifndef VELUMOR_CONVERTERS_UP_ENGINE_H
#define VELUMOR_CONVERTERS_UP_ENGINE_H

#include <memory>

#include "kernels/kernel_path.h"
#include "kernels/up_kernel.h"
#include "kernels/up_view.h"

class CUpSampler;

namespace velumor {

// A CUpSampler's members as an engine sees them.
UpView ViewOf(const CUpSampler& converter);

class UpEngine {
public:
    UpEngine(const UpView& view, UpKernel kernel);

    // The engine of the fastest path the processor runs, or of the scalar
    // definition where that path's kernel does not take the geometry.
    static std::unique_ptr<UpEngine> ForView(const UpView& view);
    static std::unique_ptr<UpEngine> ForConverter(const CUpSampler& converter) {
        return ForView(ViewOf(converter));
    }

    // The engine of another converter with the geometry and coefficients of
    // the one `prototype` was built for (SharedUpKernel): a channel of a
    // stream, whose plan holds the prototype.
    static std::unique_ptr<UpEngine> Sharing(const UpView& view, const UpKernel& prototype) {
        return std::make_unique<UpEngine>(view, SharedUpKernel(prototype));
    }

    // The kernel a path runs for this geometry, in the layout chosen (on a
    // vector path); null when the processor lacks the path or the layout
    // does not take the geometry.
    static std::unique_ptr<UpEngine> OnPath(const UpView& view, KernelPath path,
                                            UpLayoutChoice choice = UpLayoutChoice::kCheapest);
    static std::unique_ptr<UpEngine> OnPath(const CUpSampler& converter, KernelPath path,
                                            UpLayoutChoice choice = UpLayoutChoice::kCheapest) {
        return OnPath(ViewOf(converter), path, choice);
    }

    KernelPath Path() const { return kernel_.path; }
    const UpKernel& Kernel() const { return kernel_; }
    // The layout the kernel runs: slot lanes or output lanes on a vector
    // path, kCheapest for the scalar definition.
    UpLayoutChoice Layout() const;

    // One frame of the converter's stream: InputLength samples from src,
    // OutputLength to dst (as CUpSampler::Conversion).
    void Convert(const short* src, short* dst);

private:
    UpView view_;
    UpKernel kernel_;
};

}  // namespace velumor

#endif
