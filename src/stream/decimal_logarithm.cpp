// x = m 2^e with m within [sqrt(1/2), sqrt(2)); ln m = 2 atanh(s) with
// s = (m - 1) / (m + 1), |s| < 0.172, whose series converges fast; then
// log10 x = (e ln 2 + ln m) / ln 10.
#include "stream/decimal_logarithm.h"

#include <cmath>

#include "stream/double_double.h"

namespace velumor::stream {

double Log10(double x) {
    using dd::DoubleDouble;
    constexpr DoubleDouble kLn2 = {0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56};
    constexpr DoubleDouble kOneOverLn10 = {0x1.bcb7b1526e50ep-2, 0x1.95355baaafad3p-57};
    constexpr double kSqrtHalf = 0x1.6a09e667f3bcdp-1;
    int exponent = 0;
    double m = std::frexp(x, &exponent);
    if (m < kSqrtHalf) {
        m *= 2.0;
        --exponent;
    }
    // m - 1 is exact, m lying within a factor two of 1.
    const DoubleDouble s = dd::Divide({m - 1.0, 0.0}, dd::TwoSum(m, 1.0));
    const DoubleDouble s2 = dd::Multiply(s, s);
    DoubleDouble power = s;
    DoubleDouble atanh = s;
    // s^45 / 45 < 2^-110 s.
    for (int k = 1; k <= 22; ++k) {
        power = dd::Multiply(power, s2);
        atanh = dd::Add(atanh, dd::DivideBySmall(power, 2.0 * k + 1.0));
    }
    const double e = static_cast<double>(exponent);
    const DoubleDouble ln = dd::Add({2.0 * atanh.hi, 2.0 * atanh.lo},
                                    dd::Add(dd::TwoProduct(e, kLn2.hi), {e * kLn2.lo, 0.0}));
    return dd::Multiply(ln, kOneOverLn10).hi;
}

}  // namespace velumor::stream
