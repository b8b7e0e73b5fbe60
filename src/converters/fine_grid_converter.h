// The upsampler's algorithm for any rate pair, in either direction, with its
// filter from memory: the input, times L, is filtered on a grid L times finer
// than the input rate and each output is the linear interpolation between
// the two grid values around it. The arithmetic is CUpSampler's, bit for
// bit; a CUpSampler built for the same frame, rates, factor and coefficients
// gives the same output.
//
// What is fixed at construction (frame lengths, positions, coefficients and
// the kernel's layout of them) is a FineGridPlan, shared by every converter
// of a stream: channels share one coefficient table and one kernel plan
// with its coefficient blocks, the largest part of a kernel. Each
// FineGridConverter holds only its own history, Work and engine, whose
// scratch (Work widened, grid values) is its own.
#ifndef VELUMOR_CONVERTERS_FINE_GRID_CONVERTER_H
#define VELUMOR_CONVERTERS_FINE_GRID_CONVERTER_H

#include <memory>
#include <vector>

#include "common/aligned_array.h"
#include "converters/up_engine.h"

namespace velumor {

class FineGridPlan {
public:
    // frameDuration, inputRate, outputRate: as CUpSampler's (the frame
    // lengths follow the frame length rule). factor: L >= 1.
    // coefficients: L * G + 1 floats for some G >= 0 (std::invalid_argument
    // otherwise), moved in. Throws std::bad_alloc when memory cannot be had.
    FineGridPlan(float frameDuration, float inputRate, float outputRate, int factor,
                 std::vector<float> coefficients);

    int InputLength() const { return inputLength_; }
    int OutputLength() const { return outputLength_; }
    int Factor() const { return factor_; }
    int G() const { return g_; }  // delay: G / 2 input samples
    float Step() const { return step_; }
    const std::vector<float>& Coefficients() const { return coefficients_; }

    // A view for a converter with these history and Work arrays.
    UpView ViewWith(float* history, float* work) const;
    // The prototype of its converters' kernels, on the fastest path that
    // takes the plan (or the scalar definition): their shared layout.
    const UpKernel& Kernel() const { return kernel_; }

private:
    int inputLength_;
    int outputLength_;
    int factor_;
    int g_;
    float step_;
    std::vector<float> coefficients_;
    std::unique_ptr<float[]> upperWeight_;
    std::unique_ptr<float[]> lowerWeight_;
    std::unique_ptr<int[]> phase_;
    std::unique_ptr<int[]> baseIndex_;
    UpKernel kernel_;
};

class FineGridConverter {
public:
    // Starts with silence as history. Throws std::bad_alloc.
    explicit FineGridConverter(std::shared_ptr<const FineGridPlan> plan);

    const FineGridPlan& Plan() const { return *plan_; }
    // src: InputLength samples; dst: OutputLength samples; src is read
    // completely before dst is written.
    void Convert(const short* src, short* dst) { engine_->Convert(src, dst); }
    // Back to silence as history, as when built: the history is the only
    // state a frame leaves for the next (Work is rebuilt every frame).
    void Reset();
    const UpEngine& Engine() const { return *engine_; }

private:
    std::shared_ptr<const FineGridPlan> plan_;
    std::unique_ptr<float[]> history_;
    std::unique_ptr<float[]> work_;
    std::unique_ptr<UpEngine> engine_;
};

}  // namespace velumor

#endif
