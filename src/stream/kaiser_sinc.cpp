// Windowed-sinc design on the fine grid, computed over half the taps and
// mirrored, so that the table is symmetric bit for bit.
#include "stream/kaiser_sinc.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace velumor::stream {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Modified Bessel function of the first kind, order 0, by its power series
// (the arguments here stay below about 15, where it converges fast).
double BesselI0(double x) {
    double sum = 1.0;
    double term = 1.0;
    const double quarterSquare = 0.25 * x * x;
    for (int k = 1; k < 500 && term > 1e-17 * sum; ++k) {
        term *= quarterSquare / (static_cast<double>(k) * k);
        sum += term;
    }
    return sum;
}

}  // namespace

double KaiserBeta(double attenuationDb) {
    if (attenuationDb > 50.0) return 0.1102 * (attenuationDb - 8.7);
    if (attenuationDb >= 21.0) {
        return 0.5842 * std::pow(attenuationDb - 21.0, 0.4) + 0.07886 * (attenuationDb - 21.0);
    }
    return 0.0;
}

double KaiserAttenuationDb(double length, double width) {
    return 14.36 * width * (length - 1.0) + 7.95;
}

double KaiserLength(double attenuationDb, double width) {
    return (attenuationDb - 7.95) / (14.36 * width) + 1.0;
}

std::vector<float> FineGridSinc(int factor, int g, double cutoff, double beta) {
    const std::size_t l = static_cast<std::size_t>(factor);
    const std::size_t centre = l * static_cast<std::size_t>(g) / 2;
    const std::size_t span = centre - 1;  // taps 0 and 2 * centre stay 0
    // half[k] is tap centre - k.
    std::vector<double> half(centre + 1, 0.0);
    const double norm = 1.0 / BesselI0(beta);
    for (std::size_t k = 0; k <= span; ++k) {
        const double x = static_cast<double>(k) / static_cast<double>(span);
        const double window = BesselI0(beta * std::sqrt(std::max(0.0, 1.0 - x * x))) * norm;
        const double arg = 2.0 * cutoff * static_cast<double>(k);
        const double sinc = k == 0 ? 1.0 : std::sin(kPi * arg) / (kPi * arg);
        half[k] = 2.0 * cutoff * sinc * window;
    }
    // Tap i = centre - k is in phase i mod L = (L - k mod L) mod L; phases r
    // and L - r mirror each other, so they share one sum and one scale.
    std::vector<double> sum(l, 0.0);
    for (std::size_t k = 0; k <= centre; ++k) {
        const std::size_t phase = (l - k % l) % l;
        sum[phase] += half[k];
        if (k != 0) sum[k % l] += half[k];  // its mirror, tap centre + k
    }
    std::vector<float> taps(2 * centre + 1);
    for (std::size_t k = 0; k <= centre; ++k) {
        const std::size_t phase = (l - k % l) % l;
        const double s = sum[std::min(phase, (l - phase) % l)];
        const float value = static_cast<float>(s != 0.0 ? half[k] / (s * static_cast<double>(l)) : 0.0);
        taps[centre - k] = value;
        taps[centre + k] = value;
    }
    return taps;
}

}  // namespace velumor::stream
