// Windowed-sinc design on the fine grid, computed over half the taps and
// mirrored, so that the table is symmetric bit for bit.
#include "stream/kaiser_sinc.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "stream/sine_cosine.h"

namespace velumor::stream {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The modified Bessel function I0 on [0, largest]: its power series
// sum_j (x^2 / 4)^j / (j!)^2, cut where the terms fall below double
// precision at the largest argument, then evaluated by Horner's rule.
class BesselI0 {
public:
    explicit BesselI0(double largest) {
        const double q = 0.25 * largest * largest;
        double term = 1.0;
        double sum = 1.0;
        coefficients_.push_back(1.0);
        for (int j = 1; j < 500 && term > 1e-17 * sum; ++j) {
            coefficients_.push_back(coefficients_.back() * 0.25 / (static_cast<double>(j) * j));
            term *= q / (static_cast<double>(j) * j);
            sum += term;
        }
    }

    // I0 of each argument in place, several at once: Horner's rule is a
    // chain of dependent steps, and independent chains overlap.
    void Apply(std::vector<double>& x) const {
        constexpr std::size_t kChains = 8;
        std::size_t i = 0;
        for (; i + kChains <= x.size(); i += kChains) {
            double square[kChains];
            double value[kChains];
            for (std::size_t c = 0; c < kChains; ++c) {
                square[c] = x[i + c] * x[i + c];
                value[c] = 0.0;
            }
            for (auto a = coefficients_.rbegin(); a != coefficients_.rend(); ++a) {
                for (std::size_t c = 0; c < kChains; ++c) value[c] = value[c] * square[c] + *a;
            }
            for (std::size_t c = 0; c < kChains; ++c) x[i + c] = value[c];
        }
        for (; i < x.size(); ++i) x[i] = (*this)(x[i]);
    }

    double operator()(double x) const {
        const double x2 = x * x;
        double value = 0.0;
        for (auto c = coefficients_.rbegin(); c != coefficients_.rend(); ++c) value = value * x2 + *c;
        return value;
    }

private:
    std::vector<double> coefficients_;
};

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
    const BesselI0 i0(beta);
    const double norm = 1.0 / i0(beta);
    std::vector<double> window(span + 1);
    for (std::size_t k = 0; k <= span; ++k) {
        const double x = static_cast<double>(k) / static_cast<double>(span);
        window[k] = beta * std::sqrt(std::max(0.0, 1.0 - x * x));
    }
    i0.Apply(window);
    // sin(theta k) by rotation, exact every 64 taps; the seeds are the same
    // bits on every platform.
    const double theta = 2.0 * kPi * cutoff;
    const SineCosine step = SinCos(theta);
    const double cosStep = step.cosine;
    const double sinStep = step.sine;
    double sine = 0.0;
    double cosine = 1.0;
    for (std::size_t k = 0; k <= span; ++k) {
        if (k % 64 == 0) {
            const SineCosine seed = SinCos(theta * static_cast<double>(k));
            sine = seed.sine;
            cosine = seed.cosine;
        }
        const double sinc = k == 0 ? 2.0 * cutoff : sine / (kPi * static_cast<double>(k));
        half[k] = sinc * window[k] * norm;
        const double next = sine * cosStep + cosine * sinStep;
        cosine = cosine * cosStep - sine * sinStep;
        sine = next;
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
