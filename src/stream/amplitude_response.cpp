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

#include "stream/sine_cosine.h"

namespace velumor::stream {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr std::size_t kFewestPoints = std::size_t{1} << 12;
constexpr std::size_t kMostPoints = std::size_t{1} << 18;

using Complex = std::complex<double>;

// The plain product: std::complex's operator* also mends infinities, at a
// cost that dominates an FFT; nothing here is infinite.
Complex Multiply(Complex a, Complex b) {
    return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

// cos(angle) + i sin(angle), the same bits on every platform.
Complex Rotor(double angle) {
    const SineCosine s = SinCos(angle);
    return {s.cosine, s.sine};
}

// e^{-2 pi i k / n} for k < count, exact every 64 entries and by rotation
// in between (error a few units in the last place, for few trig calls).
std::vector<Complex> Twiddles(std::size_t n, std::size_t count) {
    std::vector<Complex> w(count);
    const double unit = -2.0 * kPi / static_cast<double>(n);
    const Complex step = Rotor(unit);
    for (std::size_t k = 0; k < count; ++k) {
        w[k] = k % 64 == 0 ? Rotor(unit * static_cast<double>(k)) : Multiply(w[k - 1], step);
    }
    return w;
}

// In-place radix-2 FFT (forward) of a power-of-two length, by decimation
// in frequency: no reordering pass, so the result is left in bit-reversed
// order (read it through BitReversed).
void Fft(std::vector<Complex>& z) {
    const std::size_t n = z.size();
    const std::vector<Complex> twiddle = Twiddles(n, n / 2);
    for (std::size_t len = n; len >= 2; len >>= 1) {
        const std::size_t half = len / 2;
        const std::size_t stride = n / len;
        for (std::size_t start = 0; start < n; start += len) {
            Complex* lo = &z[start];
            Complex* hi = &z[start + half];
            for (std::size_t k = 0; k < half; ++k) {
                const Complex a = lo[k];
                const Complex b = hi[k];
                lo[k] = a + b;
                hi[k] = Multiply(a - b, twiddle[k * stride]);
            }
        }
    }
}

std::size_t BitReversed(std::size_t index, std::size_t n) {
    std::size_t reversed = 0;
    for (std::size_t bit = 1; bit < n; bit <<= 1) {
        reversed = (reversed << 1) | ((index & bit) != 0 ? 1 : 0);
    }
    return reversed;
}

std::size_t PointsFor(std::size_t length) {
    std::size_t m = kFewestPoints;
    while (m < 4 * length && m < kMostPoints) m <<= 1;
    return m;
}

// sin(pi x) / (pi x)
double Sinc(double x) { return x == 0.0 ? 1.0 : SinCos(kPi * x).sine / (kPi * x); }

}  // namespace

AmplitudeResponse::AmplitudeResponse(const std::vector<float>& taps, double rateHz)
    : taps_(taps), rateHz_(rateHz) {
    const std::size_t centre = (taps.size() - 1) / 2;
    const std::size_t m = PointsFor(taps.size());
    binHz_ = rateHz / static_cast<double>(m);
    // A lobe of a filter of N taps is about rate / N wide; a sample lies at
    // most half a bin from its peak, where a sinc-shaped lobe stands at
    // sinc(N / 2M) of its height.
    const double offset = static_cast<double>(taps.size()) / (2.0 * static_cast<double>(m));
    resolves_ = offset <= 0.5;
    lobeRise_ = 1.0 / Sinc(std::min(offset, 0.5));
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
    const std::vector<Complex> twiddle = Twiddles(m, h + 1);
    for (std::size_t k = 0; k <= h; ++k) {
        const Complex a = z[BitReversed(k % h, h)];
        const Complex b = std::conj(z[BitReversed((h - k % h) % h, h)]);
        const Complex even = 0.5 * (a + b);
        const Complex odd = Multiply(Complex(0.0, -0.5), a - b);
        amplitude_[k] = (even + Multiply(twiddle[k], odd)).real();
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
        Complex rotor = Rotor(w * static_cast<double>(k));
        const Complex step = Rotor(w);
        for (std::size_t i = k; i <= stop; ++i) {
            sum += 2.0 * static_cast<double>(taps_[centre + i]) * rotor.real();
            rotor = Multiply(rotor, step);
        }
    }
    return sum;
}

}  // namespace velumor::stream
