// The upsampler is a polyphase interpolator: of the Factor-fold zero-stuffed
// and filtered input it computes only the two grid values around each output
// position, each from G input samples and every Factor-th coefficient.
// Construction lays out the position tables and the coefficients; the
// engine (up_engine.h) runs each frame on the kernel chosen for them.
#include <algorithm>
#include <cstdint>
#include <memory>

#include "coefficients/coefficient_reader.h"
#include "common/frame_length.h"
#include "converters/array_holder.h"
#include "converters/builtin_filters.h"
#include "converters/up_engine.h"
#include "converters/up_positions.h"
#include "velumor.h"

using velumor::UpEngine;

namespace {

constexpr float kDefaultInputRate = 8000.0f;
constexpr float kDefaultOutputRate = 22050.0f;
// The nearest single to 8 * 8000 / 22050.
constexpr float kDefaultStep = 2.9024944f;

// Allocates and fills everything but the coefficients' values, which
// fillCoefficients writes; returns the engine once nothing more can fail.
template <typename FillCoefficients>
std::unique_ptr<UpEngine> Build(CUpSampler& s, const FillCoefficients& fillCoefficients) {
    velumor::ArrayHolder arrays;
    arrays.Allocate(s.History, s.Span - 1);
    arrays.Allocate(s.Coefficients, s.TapCount);
    arrays.Allocate(s.Work, velumor::UpWorkLength(s.InputLength, s.Span - 1));
    arrays.Allocate(s.UpperWeight, s.OutputLength);
    arrays.Allocate(s.LowerWeight, s.OutputLength);
    arrays.Allocate(s.Phase, s.OutputLength);
    arrays.Allocate(s.BaseIndex, s.OutputLength);
    velumor::FillUpPositions(s.InputLength, s.OutputLength, s.Factor, s.Step, s.UpperWeight,
                             s.LowerWeight, s.Phase, s.BaseIndex);
    fillCoefficients(s.Coefficients);
    std::unique_ptr<UpEngine> engine = UpEngine::ForConverter(s);
    arrays.Keep();
    return engine;
}

}  // namespace

CUpSampler::CUpSampler(float frameDuration)
    : InputLength(velumor::FrameLength(frameDuration, kDefaultInputRate)),
      OutputLength(velumor::FrameLength(frameDuration, kDefaultOutputRate)),
      Factor(velumor::kUpFactor),
      Step(kDefaultStep),
      TapCount(velumor::kUpTapCount),
      Span(velumor::kUpTapCount / velumor::kUpFactor + 1) {
    Engine = Build(*this, velumor::FillUpFilter).release();
}

CUpSampler::CUpSampler(float frameDuration, float inputRate, float outputRate, int factor,
                       int fileTapCount, const char* coefficientFile)
    : InputLength(velumor::FrameLength(frameDuration, inputRate)),
      OutputLength(velumor::FrameLength(frameDuration, outputRate)),
      Factor(std::max(factor, 1)),
      Step(velumor::UpStep(InputLength, Factor, OutputLength)),
      TapCount(velumor::UpTapCount(Factor, velumor::UpHistory(Factor, fileTapCount))),
      Span(velumor::UpHistory(Factor, fileTapCount) + 1) {
    // The filter is the centre TapCount entries of the file's N.
    const int skip = (std::max(fileTapCount, 0) - TapCount) / 2;
    Engine = Build(*this, [&](float* coefficients) {
                 velumor::ReadCoefficients(coefficientFile, coefficients, skip, TapCount);
             }).release();
}

CUpSampler::~CUpSampler() {
    delete Engine;
    delete[] History;
    delete[] Coefficients;
    delete[] Work;
    delete[] UpperWeight;
    delete[] LowerWeight;
    delete[] Phase;
    delete[] BaseIndex;
}

void CUpSampler::Conversion(const short* src, short* dst) { Engine->Convert(src, dst); }
