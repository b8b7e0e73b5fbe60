#ifndef VELUMOR_STREAM_FILTER_DESIGN_H
#define VELUMOR_STREAM_FILTER_DESIGN_H

#include <optional>
#include <string>
#include <vector>

namespace velumor::stream {

// A designed conversion: a Kaiser-windowed sinc for the fine-grid
// algorithm (the upsampler's: a polyphase grid L times finer than the
// input, linear interpolation on it), which serves either direction, with
// the frame it assumes and what the whole conversion achieves.
struct ConversionDesign {
    int factor;          // L
    int g;               // input samples per grid value, even; taps = L * G + 1
    double filterRate;   // L * input rate, Hz
    double cutoffHz, beta;              // the Kaiser-windowed sinc
    std::vector<float> coefficients;    // L * G + 1, symmetric; each of the L phases sums to 1 / L
    double frameSeconds;                // a float's value; its frames keep every output in place
    // The whole conversion, for tones at kToneDbfs (conversion_figures.h):
    double passbandEdgeHz;        // 0.85 x the lower Nyquist frequency, or what the design reaches
    double passbandDeviationDb;   // +- within the passband
    double stopbandEdgeHz;        // tones from here up are removed (down) / images from here (up)
    double worstComponentDb;      // bound on any other component, relative to the tone
};

// Designs the conversion from inputRate to outputRate. taps (L * G + 1, G
// even) and factor (1 .. kMaxFactor) are the caller's choices, or nullopt
// to choose: then L and G are picked for the best worst component within
// a table of kMaxChosenTaps, each at its smallest, L at least 2 (with
// L = 1 the converter takes G = N / L = N, not N - 1). Throws StreamError:
// VELUMOR_ERROR_RATE for rates out of range or equal, VELUMOR_ERROR_DESIGN
// for a factor or tap count the converter cannot use (the message starts
// "taps N: " or "factor N: ").
ConversionDesign DesignConversion(int inputRate, int outputRate, std::optional<int> taps,
                                  std::optional<int> factor);

// The most coefficients a chosen design holds: 512 KiB of floats, shared
// by a stream's channels. It bounds the time to design and measure, and
// holds any factor up to kMaxFactor with G up to 128 (conversions up need
// about 42, 22050 -> 8000 Hz about 116).
constexpr int kMaxChosenTaps = (1 << 17) + 1;

}  // namespace velumor::stream

#endif
