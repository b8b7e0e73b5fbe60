#include "converters/down_engine.h"

#include <cstring>
#include <utility>

#include "kernels/work_length.h"
#include "velumor.h"

namespace velumor {

DownView ViewOf(const CDownSampler& s) {
    DownView v;
    v.inputLength = s.InputLength;
    v.outputLength = s.OutputLength;
    v.taps = s.TapCount;
    v.coefficients = s.Coefficients;
    v.history = s.History;
    v.work = s.Work;
    v.workCapacity = DownWorkCapacity(s.InputLength, s.TapCount, s.BaseIndex, s.OutputLength);
    v.baseIndex = s.BaseIndex;
    v.upperWeight = s.UpperWeight;
    v.lowerWeight = s.LowerWeight;
    return v;
}

DownEngine::DownEngine(const DownView& view, DownKernel kernel)
    : view_(view), kernel_(std::move(kernel)) {}

std::unique_ptr<DownEngine> DownEngine::ForView(const DownView& view) {
    if (std::unique_ptr<DownEngine> engine = OnPath(view, BestKernelPath())) return engine;
    return OnPath(view, KernelPath::kScalar);
}

std::unique_ptr<DownEngine> DownEngine::OnPath(const DownView& view, KernelPath path) {
    std::optional<DownKernel> kernel = DownKernelFor(view, path);
    if (!kernel) return nullptr;
    return std::make_unique<DownEngine>(view, std::move(*kernel));
}

void DownEngine::Convert(const short* src, short* dst) {
    // Work = history, then the frame; the last H samples of the stream so
    // far become the next history (they may still be history when the frame
    // is shorter than H).
    const std::size_t h = static_cast<std::size_t>(view_.taps / 2);
    std::memcpy(view_.work, view_.history, sizeof(float) * h);
    kernel_.copy(src, view_.work + h, view_.inputLength, 1);
    std::memcpy(view_.history, view_.work + view_.inputLength, sizeof(float) * h);
    if (view_.outputLength < 1) return;
    // The first output of a frame is its first input sample, not filtered.
    dst[0] = view_.inputLength > 0 ? src[0] : short{0};
    kernel_.convert(view_, kernel_.layout, dst + 1);
}

}  // namespace velumor
