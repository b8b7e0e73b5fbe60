// Shared by the benchmark programs: a deterministic speech-band test signal,
// low-pass coefficients for the file-filter geometries, the fine-grid
// geometries of the designed rate pairs, and the timing of hand-made passes.
#ifndef VELUMOR_BENCH_SUPPORT_H
#define VELUMOR_BENCH_SUPPORT_H

#include <vector>

namespace bench {

// Processor time the calling thread has used, in seconds: on a shared
// machine it counts less of the other work than wall time does.
double CpuSeconds();

// The middle of the values (the upper middle one of an even count).
double Median(std::vector<double> values);

// seconds of a voice-like signal at rate: a few formant-like tones under a
// syllable-rate envelope, plus a little noise from a fixed generator.
std::vector<short> SpeechBandSignal(double seconds, double rate);

// A windowed-sinc low-pass of taps coefficients (cut-off as a fraction of
// the sampling rate, gain at DC).
std::vector<float> LowPass(int taps, double cutoff, double gain);

// A rate pair the stream library runs on the fine-grid converter, with
// factor L and G input samples a grid value, for 20 ms frames.
struct DesignedGeometry {
    const char* name;  // as benchmark names take it, e.g. "22050to8000"
    float inputRate;
    float outputRate;
    int factor;
    int g;
};
inline constexpr DesignedGeometry kDesignedGeometries[] = {
    {"22050to8000", 22050.0f, 8000.0f, 160, 110},  {"44100to48000", 44100.0f, 48000.0f, 160, 42},
    {"8000to22050", 8000.0f, 22050.0f, 441, 42},   {"48000to44100", 48000.0f, 44100.0f, 147, 44},
    {"48000to16000", 48000.0f, 16000.0f, 1, 100},  {"24000to8000", 24000.0f, 8000.0f, 1, 250},
};

}  // namespace bench

#endif
