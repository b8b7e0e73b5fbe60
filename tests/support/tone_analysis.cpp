/*
 * Measures how clean a converted tone is. AnalyseTone fits the tone and DC by least squares and
 * subtracts them (RemoveTone), weights the remainder with a Kaiser window built from BesselI0,
 * runs it through the in-place radix-2 transform and keeps the largest bin up to maxHz, scaled
 * back to sample units. ToneSamples makes input tones and Db turns amplitude ratios into decibels.
 */
#include "support/tone_analysis.h"

#include <cmath>
#include <complex>
#include <stdexcept>
#include <utility>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Power series of I0: each term is the previous times (x / 2k)^2, stopping once a term falls below
// 1e-17 of the sum or after 500 terms.
double BesselI0(double x) {
    double sum = 1.0;
    double term = 1.0;
    for (int k = 1; k < 500 && term > 1e-17 * sum; ++k) {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}

// In-place radix-2 transform; the size is a power of two.
void Transform(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    // Bit-reversal reordering: j holds i reversed, stepped by adding one from the top bit;
    // swapping only when i < j moves each pair once, as with n = 8, where 1 and 4 trade places.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    // Butterfly stages of doubling length; w advances by repeated multiplication with step, so its
    // rounding builds up along each stage.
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

// Least-squares fit of a cos + b sin + c, subtracted from y; returns the
// tone's amplitude.
double RemoveTone(std::vector<double>& y, double omega) {
    // Normal equations for the cos, sin and constant basis, with the right-hand side in column 3.
    double m[3][4] = {};
    for (std::size_t n = 0; n < y.size(); ++n) {
        const double basis[3] = {std::cos(omega * static_cast<double>(n)),
                                 std::sin(omega * static_cast<double>(n)), 1.0};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) m[i][j] += basis[i] * basis[j];
            m[i][3] += basis[i] * y[n];
        }
    }
    // Forward elimination without pivoting, then back substitution for the three coefficients.
    for (int col = 0; col < 3; ++col) {
        for (int row = col + 1; row < 3; ++row) {
            const double f = m[row][col] / m[col][col];
            for (int k = col; k < 4; ++k) m[row][k] -= f * m[col][k];
        }
    }
    double x[3];
    for (int row = 2; row >= 0; --row) {
        double sum = m[row][3];
        for (int k = row + 1; k < 3; ++k) sum -= m[row][k] * x[k];
        x[row] = sum / m[row][row];
    }
    for (std::size_t n = 0; n < y.size(); ++n) {
        y[n] -= x[0] * std::cos(omega * static_cast<double>(n)) +
                x[1] * std::sin(omega * static_cast<double>(n)) + x[2];
    }
    // Phase drops out: only the root of the summed squares of the cos and sin parts is kept.
    return std::hypot(x[0], x[1]);
}

}  // namespace

ToneAnalysis AnalyseTone(const std::vector<std::int16_t>& block, double rateHz, double toneHz,
                         double maxHz) {
    const std::size_t n = block.size();
    // n & (n - 1) clears the lowest set bit, giving zero only for a power of two.
    if (n < 2 || (n & (n - 1)) != 0) throw std::invalid_argument("block size not a power of two");
    std::vector<double> y(block.begin(), block.end());
    ToneAnalysis result;
    // A negative toneHz skips the fit, leaving toneAmplitude at 0 and the tone among the lines.
    if (toneHz >= 0.0) result.toneAmplitude = RemoveTone(y, 2.0 * kPi * toneHz / rateHz);
    constexpr double kBeta = 20.0;
    const double norm = BesselI0(kBeta);
    std::vector<std::complex<double>> a(n);
    double windowSum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        // x runs from -1 to 1 across the block, so each weight is 1 at the centre and 1 / I0(20)
        // at the ends; max guards a rounding below zero.
        const double x = 2.0 * static_cast<double>(i) / static_cast<double>(n - 1) - 1.0;
        const double w = BesselI0(kBeta * std::sqrt(std::max(0.0, 1.0 - x * x))) / norm;
        windowSum += w;
        a[i] = y[i] * w;
    }
    Transform(a);
    for (std::size_t k = 0; k <= n / 2; ++k) {
        if (rateHz * static_cast<double>(k) / static_cast<double>(n) > maxHz) break;
        // Dividing by the window sum maps a constant c in bin 0 back to c; other bins double, as a
        // real tone splits between bins k and n - k.
        const double amplitude = (k == 0 ? 1.0 : 2.0) * std::abs(a[k]) / windowSum;
        if (amplitude > result.worstOtherAmplitude) {
            result.worstOtherAmplitude = amplitude;
            result.worstOtherHz = rateHz * static_cast<double>(k) / static_cast<double>(n);
        }
    }
    return result;
}

std::vector<std::int16_t> ToneSamples(double hz, double rateHz, double amplitude,
                                      std::size_t count) {
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        // lround rounds halves away from zero; amplitude has to stay within int16 range.
        samples[i] = static_cast<std::int16_t>(
            std::lround(amplitude * std::sin(2.0 * kPi * hz * static_cast<double>(i) / rateHz)));
    }
    return samples;
}

double Db(double ratio) { return 20.0 * std::log10(ratio); }
