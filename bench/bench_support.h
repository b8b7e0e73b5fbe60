// Shared by the benchmark programs: a deterministic speech-band test signal,
// and low-pass coefficients for the file-filter geometries.
#ifndef VELUMOR_BENCH_SUPPORT_H
#define VELUMOR_BENCH_SUPPORT_H

#include <vector>

namespace bench {

// seconds of a voice-like signal at rate: a few formant-like tones under a
// syllable-rate envelope, plus a little noise from a fixed generator.
std::vector<short> SpeechBandSignal(double seconds, double rate);

// A windowed-sinc low-pass of taps coefficients (cut-off as a fraction of
// the sampling rate, gain at DC).
std::vector<float> LowPass(int taps, double cutoff, double gain);

}  // namespace bench

#endif
