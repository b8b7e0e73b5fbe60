#ifndef VELUMOR_STREAM_FRAME_CONVERTER_H
#define VELUMOR_STREAM_FRAME_CONVERTER_H

#include <velumor.h>

#include <memory>
#include <string>

#include "converters/fine_grid_converter.h"

namespace velumor::stream {

// Everything needed to build the converter of one channel.
struct ConverterRecipe {
    enum class Kind {
        kBuiltIn,   // CDownSampler or CUpSampler with its own filter
        kFile,      // CDownSampler, or CUpSampler either direction, with a file
        kFineGrid,  // a designed filter on the fine grid, either direction
    };
    Kind kind = Kind::kFineGrid;
    bool up = false;  // output rate above input rate
    int inputRate = 0;
    int outputRate = 0;
    float frameSeconds = 0.02f;
    // kFile: the file, the entries it holds, and whether it runs in
    // CUpSampler with `factor` (else in CDownSampler).
    std::string coefficientPath;
    int taps = 0;
    bool fineGridFile = false;
    int factor = 1;
    // kFineGrid: frame lengths, positions and coefficients, shared by every
    // channel's converter.
    std::shared_ptr<const FineGridPlan> fineGrid;

    // Whether the converter takes its positions from a Step on a grid
    // `factor` times the input rate (the built-in upsampler's is exact).
    bool OnTheFineGrid() const {
        return kind == Kind::kFineGrid || (kind == Kind::kFile && fineGridFile);
    }
};

// The converter of one channel, whichever kind the recipe names.
class FrameConverter {
public:
    explicit FrameConverter(const ConverterRecipe& recipe);  // throws std::bad_alloc

    int InputLength() const;
    int OutputLength() const;
    // The delay in input samples times two: G of the fine grid or of the
    // upsampler; 0 for the downsampler.
    int DelayTimesTwo() const;
    // Clears the history, so that the next frame converts as a new
    // converter's first would.
    void Reset();
    void Convert(const short* input, short* output) {
        if (fine_) {
            fine_->Convert(input, output);
        } else if (up_) {
            up_->Conversion(input, output);
        } else {
            down_->Conversion(input, output);
        }
    }

private:
    std::unique_ptr<CDownSampler> down_;
    std::unique_ptr<CUpSampler> up_;
    std::unique_ptr<FineGridConverter> fine_;
};

}  // namespace velumor::stream

#endif
