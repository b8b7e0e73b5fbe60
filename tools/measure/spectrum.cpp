/*
 * Finds the strongest spectral line of a real signal. The signal is Kaiser-windowed, transformed
 * in place by a radix-2 FFT, and its bins are scanned from 0 Hz up to a limit. Amplitudes are
 * divided by the window's sum, and off 0 Hz and half the rate they are doubled, so a cosine of
 * amplitude A reads close to A at its bin.
 */
#include "spectrum.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <stdexcept>
#include <utility>

namespace measure {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kKaiserBeta = 20.0;

// Sums the series for I0 term by term, each term being the previous one times (x / 2k)^2. It stops
// once a term falls below 1e-17 of the sum, or after 500 terms.
double BesselI0(double x) {
    double sum = 1.0;
    double term = 1.0;
    for (int k = 1; k < 500 && term > 1e-17 * sum; ++k) {
        const double half = x / (2.0 * k);
        term *= half * half;
        sum += term;
    }
    return sum;
}

// In-place radix-2 transform of a power-of-two length.
void Transform(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    // Bit-reversal reordering: `j` is kept as the bit-reversed counterpart of `i` by adding one
    // from the top bit down, and each pair is swapped once, when i < j.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    // Butterfly passes over blocks of doubling length. The twiddle `w` steps through the length-th
    // roots of unity within each block.
    for (std::size_t length = 2; length <= n; length <<= 1) {
        const std::complex<double> step = std::polar(1.0, -2.0 * kPi / static_cast<double>(length));
        for (std::size_t start = 0; start < n; start += length) {
            std::complex<double> w = 1.0;
            for (std::size_t k = 0; k < length / 2; ++k) {
                const std::complex<double> u = a[start + k];
                const std::complex<double> v = a[start + k + length / 2] * w;
                a[start + k] = u + v;
                a[start + k + length / 2] = u - v;
                w *= step;
            }
        }
    }
}

}  // namespace

Line LargestLine(const std::vector<double>& y, double rate, double maxHz) {
    const std::size_t n = y.size();
    // Lengths 0, 1 and non-powers of two such as 3000 are refused, because the transform handles
    // only powers of two.
    if (n < 2 || (n & (n - 1)) != 0) throw std::invalid_argument("spectrum length not a power of two");
    const double norm = BesselI0(kKaiserBeta);
    std::vector<std::complex<double>> a(n);
    double windowSum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        // `x` runs from -1 at the first sample to 1 at the last. The window is 1 at the centre and
        // 1 / I0(20) at both ends.
        const double x = 2.0 * static_cast<double>(i) / static_cast<double>(n - 1) - 1.0;
        const double w = BesselI0(kKaiserBeta * std::sqrt(std::max(0.0, 1.0 - x * x))) / norm;
        windowSum += w;
        a[i] = y[i] * w;
    }
    Transform(a);
    Line largest;
    for (std::size_t k = 0; k <= n / 2; ++k) {
        const double hz = rate * static_cast<double>(k) / static_cast<double>(n);
        // Bins rise in frequency, so the first one past maxHz ends the scan. At 8000 Hz with n =
        // 4096, bins are about 1.95 Hz apart.
        if (hz > maxHz) break;
        // A real signal's line splits between +f and -f, except at 0 Hz
        // and at half the rate.
        const double share = k == 0 || 2 * k == n ? 1.0 : 2.0;
        const double amplitude = share * std::abs(a[k]) / windowSum;
        // Strictly larger wins, so of equal lines the lowest frequency is kept.
        if (amplitude > largest.amplitude) largest = {amplitude, hz};
    }
    return largest;
}

}  // namespace measure
