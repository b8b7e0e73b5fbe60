// What a conversion did to a pure tone: the tone's own level, fitted and
// removed, and the largest other spectral line left in the output.
#ifndef VELUMOR_TESTS_SUPPORT_TONE_ANALYSIS_H
#define VELUMOR_TESTS_SUPPORT_TONE_ANALYSIS_H

#include <cstdint>
#include <vector>

struct ToneAnalysis {
    double toneAmplitude = 0.0;  // of the fitted tone, in sample units
    double worstOtherAmplitude = 0.0;  // largest other line, in sample units
    double worstOtherHz = 0.0;
};

// Analyses `block` (a power-of-two number of samples at `rateHz`): fits a
// tone of `toneHz` (plus DC) by least squares and removes it, then finds
// the largest line of what is left with a Kaiser window (beta 20, side lobes
// below -150 dB), up to maxHz (default: half the rate). toneHz < 0 removes
// nothing: every line counts.
ToneAnalysis AnalyseTone(const std::vector<std::int16_t>& block, double rateHz, double toneHz,
                         double maxHz = 1e300);

// A tone of `amplitude` at `hz`, sampled at `rateHz`, rounded to samples.
std::vector<std::int16_t> ToneSamples(double hz, double rateHz, double amplitude,
                                      std::size_t count);

// 20 log10(ratio).
double Db(double ratio);

#endif
