// In double-double arithmetic: the argument is reduced by pi / 2 held in
// four parts, and the Taylor series of sin and cos are summed on what
// remains.
#include "stream/sine_cosine.h"

#include <cmath>

#include "stream/double_double.h"

namespace velumor::stream {
namespace {

using dd::Add;
using dd::DivideBySmall;
using dd::DoubleDouble;
using dd::Multiply;
using dd::Negate;
using dd::TwoProduct;
using dd::TwoSum;

// sin and cos of |r| <= pi / 4 by their Taylor series, to terms below
// 2^-110 of the result.
SineCosine Series(DoubleDouble r) {
    const DoubleDouble r2 = Multiply(r, r);
    DoubleDouble sine = r;
    DoubleDouble cosine = {1.0, 0.0};
    DoubleDouble sineTerm = r;
    DoubleDouble cosineTerm = {1.0, 0.0};
    for (int k = 1; k <= 15; ++k) {
        const double n = 2.0 * k;
        cosineTerm = Negate(DivideBySmall(Multiply(cosineTerm, r2), (n - 1.0) * n));
        sineTerm = Negate(DivideBySmall(Multiply(sineTerm, r2), n * (n + 1.0)));
        cosine = Add(cosine, cosineTerm);
        sine = Add(sine, sineTerm);
    }
    return {sine.hi, cosine.hi};
}

}  // namespace

SineCosine SinCos(double x) {
    // pi / 2 = kPart1 + kPart2 + kPart3 + kPart4 to about 2^-160; the first
    // three hold 33 bits each, so their products with a quadrant count
    // below 2^20 are exact.
    constexpr double kPart1 = 0x1.921fb544p+0;
    constexpr double kPart2 = 0x1.0b4611a6p-34;
    constexpr double kPart3 = 0x1.3198a2ep-69;
    constexpr double kPart4 = 0x1.b839a252049c1p-104;
    constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
    const double quadrant = std::floor(x * kTwoOverPi + 0.5);
    // x - quadrant * kPart1 is exact (the two lie within a factor two of
    // each other); the later parts are taken off in double-double.
    DoubleDouble r = TwoSum(x - quadrant * kPart1, -quadrant * kPart2);
    r = Add(r, {-quadrant * kPart3, 0.0});
    r = Add(r, Negate(TwoProduct(quadrant, kPart4)));
    const SineCosine s = Series(r);
    switch (static_cast<long>(quadrant) & 3) {
        case 0: return {s.sine, s.cosine};
        case 1: return {s.cosine, -s.sine};
        case 2: return {-s.sine, -s.cosine};
        default: return {-s.cosine, s.sine};
    }
}

}  // namespace velumor::stream
