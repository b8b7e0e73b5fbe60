/*
 * Builds one channel's converter from a ConverterRecipe and forwards conversion, length, delay and
 * reset calls to it. The constructor sets exactly one of fine_, up_ or down_, according to the
 * recipe's kind. Every method tests fine_ first, then up_, and otherwise uses down_.
 */
#include "stream/frame_converter.h"

#include <algorithm>

namespace velumor::stream {

FrameConverter::FrameConverter(const ConverterRecipe& r) {
    const float in = static_cast<float>(r.inputRate);
    const float out = static_cast<float>(r.outputRate);
    switch (r.kind) {
        case ConverterRecipe::Kind::kFineGrid:
            // The fine-grid converter shares the recipe's plan rather than holding its own copy.
            fine_ = std::make_unique<FineGridConverter>(r.fineGrid);
            break;
        case ConverterRecipe::Kind::kBuiltIn:
            if (r.up) {
                up_ = std::make_unique<CUpSampler>(r.frameSeconds);
            } else {
                down_ = std::make_unique<CDownSampler>(r.frameSeconds);
            }
            break;
        case ConverterRecipe::Kind::kFile:
            if (r.fineGridFile) {
                // File converters take both rates and the entry count; the built-in ones take only
                // the frame.
                up_ = std::make_unique<CUpSampler>(r.frameSeconds, in, out, r.factor, r.taps,
                                                   r.coefficientPath.c_str());
            } else {
                down_ = std::make_unique<CDownSampler>(r.frameSeconds, in, out, r.taps,
                                                       r.coefficientPath.c_str());
            }
            break;
    }
}

void FrameConverter::Reset() {
    // The classes' History is all the state one frame leaves for the next.
    if (fine_) {
        fine_->Reset();
    } else if (up_) {
        // Only the history each class keeps is zeroed: Span - 1 samples for the upsampler,
        // TapCount / 2 for the downsampler.
        std::fill_n(up_->History, up_->Span - 1, 0.0f);
    } else {
        std::fill_n(down_->History, down_->TapCount / 2, 0.0f);
    }
}

int FrameConverter::InputLength() const {
    if (fine_) return fine_->Plan().InputLength();
    return up_ ? up_->InputLength : down_->InputLength;
}

int FrameConverter::OutputLength() const {
    if (fine_) return fine_->Plan().OutputLength();
    return up_ ? up_->OutputLength : down_->OutputLength;
}

int FrameConverter::DelayTimesTwo() const {
    if (fine_) return fine_->Plan().G();
    return up_ ? up_->Span - 1 : 0;
}

}  // namespace velumor::stream
