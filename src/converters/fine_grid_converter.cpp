/*
 * Builds the fixed, shareable part of a fine-grid stream and the per-channel converters over it.
 * FineGridPlan checks the filter length, derives G, the step and the per-output position tables,
 * then picks a kernel prototype on the fastest path, else the scalar one. Each FineGridConverter
 * owns only a G-float history and its Work, and its engine shares the plan's kernel through a view
 * of both.
 */
#include "converters/fine_grid_converter.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>

#include "common/frame_length.h"
#include "converters/up_positions.h"

namespace velumor {

FineGridPlan::FineGridPlan(float frameDuration, float inputRate, float outputRate, int factor,
                           std::vector<float> coefficients)
    : inputLength_(FrameLength(frameDuration, inputRate)),
      outputLength_(FrameLength(frameDuration, outputRate)),
      factor_(factor),
      g_(0),
      step_(0.0f),
      coefficients_(std::move(coefficients)) {
    // The empty check must come first, as size() - 1 would wrap; e.g. factor 3 accepts 7
    // coefficients (6 % 3 == 0) but throws on 8.
    if (factor_ < 1 || coefficients_.empty() || (coefficients_.size() - 1) % static_cast<std::size_t>(factor_) != 0) {
        throw std::invalid_argument("a fine-grid filter needs Factor * G + 1 coefficients");
    }
    g_ = UpHistory(factor_, static_cast<int>(coefficients_.size() - 1));
    step_ = UpStep(inputLength_, factor_, outputLength_);
    upperWeight_ = NewZeroedArray<float>(outputLength_);
    lowerWeight_ = NewZeroedArray<float>(outputLength_);
    phase_ = NewZeroedArray<int>(outputLength_);
    baseIndex_ = NewZeroedArray<int>(outputLength_);
    FillUpPositions(inputLength_, outputLength_, factor_, step_, upperWeight_.get(),
                    lowerWeight_.get(), phase_.get(), baseIndex_.get());
    // The kernel's plan reads no history or Work: the converters bring them.
    const UpView view = ViewWith(nullptr, nullptr);
    // With null history and Work in the view, the prototype is chosen from geometry and
    // coefficients alone.
    std::optional<UpKernel> kernel = UpKernelPrototypeFor(view, BestKernelPath());
    if (!kernel) kernel = UpKernelPrototypeFor(view, KernelPath::kScalar);
    kernel_ = std::move(*kernel);
}

UpView FineGridPlan::ViewWith(float* history, float* work) const {
    UpView v;
    v.inputLength = inputLength_;
    v.outputLength = outputLength_;
    v.factor = factor_;
    v.g = g_;
    v.coefficients = coefficients_.data();
    v.history = history;
    v.work = work;
    v.upperWeight = upperWeight_.get();
    v.lowerWeight = lowerWeight_.get();
    v.phase = phase_.get();
    v.baseIndex = baseIndex_.get();
    v.coefficientsFixed = true;
    return v;
}

// plan_ must stay declared before history_, work_ and engine_, whose initializers read it.
FineGridConverter::FineGridConverter(std::shared_ptr<const FineGridPlan> plan)
    : plan_(std::move(plan)),
      history_(NewZeroedArray<float>(plan_->G())),
      work_(NewZeroedArray<float>(UpWorkLength(plan_->InputLength(), plan_->G()))),
      engine_(UpEngine::Sharing(plan_->ViewWith(history_.get(), work_.get()), plan_->Kernel())) {}

// Zeroes exactly the G floats allocated for history at construction.
void FineGridConverter::Reset() { std::fill_n(history_.get(), plan_->G(), 0.0f); }

}  // namespace velumor
