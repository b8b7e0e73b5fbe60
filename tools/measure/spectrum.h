#ifndef VELUMOR_MEASURE_SPECTRUM_H
#define VELUMOR_MEASURE_SPECTRUM_H

#include <vector>

namespace measure {

struct Line {
    double amplitude = 0;  // in sample units
    double hz = 0;
};

// The largest spectral line of y from 0 Hz up to maxHz, y being sampled at
// `rate` and of a power-of-two length. The Kaiser window (beta 20) keeps
// its side lobes below -150 dB, so a line stands for a component of that
// amplitude and not for the leakage of a stronger one.
Line LargestLine(const std::vector<double>& y, double rate, double maxHz);

}  // namespace measure

#endif
