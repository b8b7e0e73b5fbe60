/*
 * Implements the shared benchmark helpers: the calling thread's CPU time, a median of timings, a
 * synthetic voice-like test signal and windowed-sinc low-pass coefficients. The signal uses a
 * fixed seed, so every call with the same arguments gives the same samples.
 */
#include "bench_support.h"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace bench {

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    // At least one value is needed. With four sorted values 1, 2, 3, 4, index 4 / 2 = 2 gives 3.
    return values[values.size() / 2];
}

std::vector<short> SpeechBandSignal(double seconds, double rate) {
    const double pi = 3.14159265358979323846;
    // The count is truncated: 1.0 s at 8000 Hz gives 8000 samples.
    const std::size_t n = static_cast<std::size_t>(seconds * rate);
    std::vector<short> signal(n);
    std::uint32_t noise = 12345u;
    const double tones[][2] = {{180.0, 0.30}, {520.0, 0.22}, {1150.0, 0.15},
                               {2400.0, 0.08}, {3300.0, 0.05}};
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double envelope = 0.55 + 0.45 * std::sin(2.0 * pi * 4.0 * t);
        double v = 0.0;
        for (const auto& tone : tones) v += tone[1] * std::sin(2.0 * pi * tone[0] * t);
        // A linear congruential step that wraps modulo 2^32. The top 24 bits, scaled by 2^-24,
        // give a value in [0, 1), which is then centred to ±0.5 and scaled to ±0.01.
        noise = noise * 1664525u + 1013904223u;
        v = envelope * v + 0.02 * (static_cast<double>(noise >> 8) / 16777216.0 - 0.5);
        // The tone amplitudes sum to 0.80 and the envelope peaks at 1.0, so |v| ≤ 0.81 and 26000 ×
        // 0.81 = 21060 stays inside short range.
        signal[i] = static_cast<short>(std::lround(26000.0 * v));
    }
    return signal;
}

std::vector<float> LowPass(int taps, double cutoff, double gain) {
    const double pi = 3.14159265358979323846;
    std::vector<float> coefficients(static_cast<std::size_t>(taps));
    // For 35 taps the centre is 17, the middle coefficient; an even count puts the centre between
    // two taps.
    const double centre = (taps - 1) / 2.0;
    for (int k = 0; k < taps; ++k) {
        const double x = k - centre;
        // At x = 0 the sinc's limit 2·cutoff replaces a division by zero.
        const double sinc = x == 0.0 ? 2.0 * cutoff : std::sin(2.0 * pi * cutoff * x) / (pi * x);
        // A Hamming window. A single tap gets window 1, which avoids dividing by taps − 1 = 0.
        const double window = taps > 1 ? 0.54 - 0.46 * std::cos(2.0 * pi * k / (taps - 1)) : 1.0;
        coefficients[static_cast<std::size_t>(k)] = static_cast<float>(gain * sinc * window);
    }
    return coefficients;
}

}  // namespace bench
