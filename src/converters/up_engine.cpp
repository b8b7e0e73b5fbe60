/*
 * Copies a CUpSampler's lengths and array pointers into a view, chooses a kernel for that view
 * (the processor's best path, falling back to scalar), and runs each frame through the kernel's
 * copy and convert entries. History carries over between calls to Convert, so frames must be
 * passed in stream order.
 */
#include "converters/up_engine.h"

#include <cstring>
#include <utility>

#include "velumor.h"

namespace velumor {

UpView ViewOf(const CUpSampler& s) {
    UpView v;
    v.inputLength = s.InputLength;
    v.outputLength = s.OutputLength;
    v.factor = s.Factor;
    // Span is G + 1, so this is the history length G.
    v.g = s.Span - 1;
    v.coefficients = s.Coefficients;
    v.history = s.History;
    v.work = s.Work;
    v.upperWeight = s.UpperWeight;
    v.lowerWeight = s.LowerWeight;
    v.phase = s.Phase;
    v.baseIndex = s.BaseIndex;
    return v;
}

UpEngine::UpEngine(const UpView& view, UpKernel kernel) : view_(view), kernel_(std::move(kernel)) {}

std::unique_ptr<UpEngine> UpEngine::ForView(const UpView& view) {
    // A null result means that path's kernel does not take this geometry.
    if (std::unique_ptr<UpEngine> engine = OnPath(view, BestKernelPath())) return engine;
    return OnPath(view, KernelPath::kScalar);
}

std::unique_ptr<UpEngine> UpEngine::OnPath(const UpView& view, KernelPath path,
                                           UpLayoutChoice choice) {
    std::optional<UpKernel> kernel = UpKernelFor(view, path, choice);
    if (!kernel) return nullptr;
    return std::make_unique<UpEngine>(view, std::move(*kernel));
}

UpLayoutChoice UpEngine::Layout() const {
    // Output lanes are checked first; a kernel with neither layout is the scalar one.
    if (kernel_.layout.outputLanes) return UpLayoutChoice::kOutputLanes;
    if (kernel_.layout.slotLanes) return UpLayoutChoice::kSlotLanes;
    return UpLayoutChoice::kCheapest;
}

void UpEngine::Convert(const short* src, short* dst) {
    // Work = history, then the frame times Factor; the last G samples of the
    // stream so far become the next history.
    const std::size_t g = static_cast<std::size_t>(view_.g);
    // With G 2 and InputLength 80, Work[0..1] is the old history, Work[2..81] the frame, and
    // Work[80..81] the new history.
    std::memcpy(view_.work, view_.history, sizeof(float) * g);
    kernel_.copy(src, view_.work + g, view_.inputLength, view_.factor);
    // This must follow the frame copy and precede the next call, or the next frame starts from
    // stale history.
    std::memcpy(view_.history, view_.work + view_.inputLength, sizeof(float) * g);
    kernel_.convert(view_, kernel_.layout, dst);
}

}  // namespace velumor
