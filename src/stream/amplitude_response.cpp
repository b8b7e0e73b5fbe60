// The amplitude of a symmetric filter h of length 2c + 1 is
// A(w) = h[c] + 2 sum_k h[c + k] cos(k w): the DFT of the even sequence
// that folds the taps around index 0. A real FFT of M points gives it at
// M / 2 + 1 frequencies; M is 4 times the length (capped), so that the
// largest lobe between two samples rises little above them.
#include "stream/amplitude_response.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>

namespace velumor::stream {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr std::size_t kFewestPoints = std::size_t{1} << 12;
constexpr std::size_t kMostPoints = std::size_t{1} << 20;

using Complex = std::complex<double>;

// In-place radix-2 FFT (forward, e^{-i...}) of a power-of-two length.
void Fft(std::vector<Complex>& z) {
    const std::size_t n = z.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(z[i], z[j]);
    }
    std::vector<Complex> twiddle(n / 2);
    for (std::size_t k = 0; k < n / 2; ++k) {
        const double angle = -2.0 * kPi * static_cast<double>(k) / static_cast<double>(n);
        twiddle[k] = Complex(std::cos(angle), std::sin(angle));
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const std::size_t half = len / 2;
        const std::size_t stride = n / len;
        for (std::size_t start = 0; start < n; start += len) {
            for (std::size_t k = 0; k < half; ++k) {
                const Complex t = twiddle[k * stride] * z[start + k + half];
                z[start + k + half] = z[start + k] - t;
                z[start + k] += t;
            }
        }
    }
}

std::size_t PointsFor(std::size_t length) {
    std::size_t m = kFewestPoints;
    while (m < 4 * length && m < kMostPoints) m <<= 1;
    return m;
}

// sin(pi x) / (pi x)
double Sinc(double x) { return x == 0.0 ? 1.0 : std::sin(kPi * x) / (kPi * x); }

}  // namespace

AmplitudeResponse::AmplitudeResponse(const std::vector<float>& taps, double rateHz)
    : taps_(taps), rateHz_(rateHz) {
    const std::size_t centre = (taps.size() - 1) / 2;
    const std::size_t m = PointsFor(taps.size());
    binHz_ = rateHz / static_cast<double>(m);
    // A lobe of a filter of N taps is about rate / N wide; a sample lies at
    // most half a bin from its peak, where a sinc-shaped lobe stands at
    // sinc(N / 2M) of its height.
    lobeRise_ = 1.0 / Sinc(static_cast<double>(taps.size()) / (2.0 * static_cast<double>(m)));
    std::vector<double> folded(m, 0.0);
    folded[0] = taps[centre];
    for (std::size_t k = 1; k <= centre; ++k) {
        const double v = taps[centre + k];
        folded[k % m] += v;
        folded[(m - k % m) % m] += v;
    }
    // Real FFT of M points through a complex one of M / 2.
    const std::size_t h = m / 2;
    std::vector<Complex> z(h);
    for (std::size_t i = 0; i < h; ++i) z[i] = Complex(folded[2 * i], folded[2 * i + 1]);
    Fft(z);
    amplitude_.resize(h + 1);
    for (std::size_t k = 0; k <= h; ++k) {
        const Complex a = z[k % h];
        const Complex b = std::conj(z[(h - k % h) % h]);
        const double angle = -2.0 * kPi * static_cast<double>(k) / static_cast<double>(m);
        const Complex even = 0.5 * (a + b);
        const Complex odd = Complex(0.0, -0.5) * (a - b);
        amplitude_[k] = (even + Complex(std::cos(angle), std::sin(angle)) * odd).real();
    }
}

double AmplitudeResponse::PeakIn(double fromHz, double toHz) const {
    const auto last = static_cast<std::ptrdiff_t>(amplitude_.size()) - 1;
    const auto first = std::clamp<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(std::ceil(fromHz / binHz_)), 0, last);
    const auto end = std::clamp<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(std::floor(toHz / binHz_)), 0, last);
    double peak = std::max(std::abs(At(fromHz)), std::abs(At(toHz)));
    for (std::ptrdiff_t k = first; k <= end; ++k) {
        peak = std::max(peak, std::abs(amplitude_[static_cast<std::size_t>(k)]) * lobeRise_);
    }
    return peak;
}

double AmplitudeResponse::At(double hz) const {
    const std::size_t centre = (taps_.size() - 1) / 2;
    const double w = 2.0 * kPi * hz / rateHz_;
    double sum = taps_[centre];
    // cos(k w) by rotation, re-anchored every 256 taps to keep it exact.
    for (std::size_t k = 1; k <= centre; k += 256) {
        const std::size_t stop = std::min(centre, k + 255);
        Complex rotor(std::cos(w * static_cast<double>(k)), std::sin(w * static_cast<double>(k)));
        const Complex step(std::cos(w), std::sin(w));
        for (std::size_t i = k; i <= stop; ++i) {
            sum += 2.0 * static_cast<double>(taps_[centre + i]) * rotor.real();
            rotor *= step;
        }
    }
    return sum;
}

}  // namespace velumor::stream
