#ifndef VELUMOR_STREAM_KAISER_SINC_H
#define VELUMOR_STREAM_KAISER_SINC_H

#include <vector>

namespace velumor::stream {

// Kaiser's window parameter for a stopband attenuation in dB.
double KaiserBeta(double attenuationDb);

// Kaiser's estimate of the attenuation a windowed sinc of `length` taps
// reaches over a transition `width` wide (a fraction of its own rate).
double KaiserAttenuationDb(double length, double width);

// The taps such a filter needs for `attenuationDb` over `width`.
double KaiserLength(double attenuationDb, double width);

// The low-pass of the fine grid: factor * g + 1 taps, symmetric about tap
// factor * g / 2, cut off at `cutoff` (a fraction of the grid's rate). The
// two end taps are 0: the converter reads only one of them for any output
// value, so the filter it runs is the L * G - 1 taps between them. Each of
// the factor phases (taps i, i + factor, ...) sums to 1 / factor, since the
// converter multiplies its input by the factor.
std::vector<float> FineGridSinc(int factor, int g, double cutoff, double beta);

}  // namespace velumor::stream

#endif
