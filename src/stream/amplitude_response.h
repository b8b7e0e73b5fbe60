#ifndef VELUMOR_STREAM_AMPLITUDE_RESPONSE_H
#define VELUMOR_STREAM_AMPLITUDE_RESPONSE_H

#include <vector>

namespace velumor::stream {

// The amplitude response of a symmetric filter of odd length, sampled at
// equally spaced frequencies from 0 to half its rate by one FFT whose size
// is bounded, so that measuring takes bounded time whatever the length.
// It reads the taps it was given, which must outlive it.
class AmplitudeResponse {
public:
    AmplitudeResponse(const std::vector<float>& taps, double rateHz);

    // Largest |amplitude| over [fromHz, toHz], times the most a lobe can
    // rise between two samples of the table: a bound while the table
    // resolves the lobes (ResolvesLobes), else at best an estimate.
    double PeakIn(double fromHz, double toHz) const;
    // At least two samples per lobe (the filter at most half the FFT's size).
    bool ResolvesLobes() const { return resolves_; }
    // Spacing of the samples, from 0 Hz.
    double BinHz() const { return binHz_; }
    const std::vector<double>& Samples() const { return amplitude_; }
    // Exact amplitude at one frequency (costs one pass over the taps).
    double At(double hz) const;

private:
    const std::vector<float>& taps_;
    double rateHz_;
    double binHz_;
    double lobeRise_;
    bool resolves_;
    std::vector<double> amplitude_;
};

}  // namespace velumor::stream

#endif
