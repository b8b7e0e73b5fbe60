#include "stream/frame_converter.h"

namespace velumor::stream {

FrameConverter::FrameConverter(const ConverterRecipe& r) {
    const float in = static_cast<float>(r.inputRate);
    const float out = static_cast<float>(r.outputRate);
    switch (r.kind) {
        case ConverterRecipe::Kind::kFineGrid:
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
                up_ = std::make_unique<CUpSampler>(r.frameSeconds, in, out, r.factor, r.taps,
                                                   r.coefficientPath.c_str());
            } else {
                down_ = std::make_unique<CDownSampler>(r.frameSeconds, in, out, r.taps,
                                                       r.coefficientPath.c_str());
            }
            break;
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
