// Double-double arithmetic (a value held as an unevaluated sum hi + lo):
// the argument is reduced by pi / 2 held in four parts, and the Taylor
// series of sin and cos are summed on what remains.
#include "stream/sine_cosine.h"

#include <cmath>

// The error terms below rely on every product and sum being rounded on its
// own; a fused multiply-add would change them.
#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#endif

namespace velumor::stream {
namespace {

struct DoubleDouble {
    double hi;
    double lo;
};

// s + e == a + b exactly, |e| <= half an ulp of s.
DoubleDouble TwoSum(double a, double b) {
    const double s = a + b;
    const double v = s - a;
    return {s, (a - (s - v)) + (b - v)};
}

// As TwoSum, for |a| >= |b|.
DoubleDouble QuickTwoSum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

// p + e == a * b exactly (Dekker's product, with Veltkamp's splitting).
DoubleDouble TwoProduct(double a, double b) {
    constexpr double kSplitter = 134217729.0;  // 2^27 + 1
    const double ta = kSplitter * a;
    const double aHi = ta - (ta - a);
    const double aLo = a - aHi;
    const double tb = kSplitter * b;
    const double bHi = tb - (tb - b);
    const double bLo = b - bHi;
    const double p = a * b;
    return {p, ((aHi * bHi - p) + aHi * bLo + aLo * bHi) + aLo * bLo};
}

DoubleDouble Add(DoubleDouble a, DoubleDouble b) {
    DoubleDouble s = TwoSum(a.hi, b.hi);
    const DoubleDouble t = TwoSum(a.lo, b.lo);
    s = QuickTwoSum(s.hi, s.lo + t.hi);
    return QuickTwoSum(s.hi, s.lo + t.lo);
}

DoubleDouble Negate(DoubleDouble a) { return {-a.hi, -a.lo}; }

DoubleDouble Multiply(DoubleDouble a, DoubleDouble b) {
    const DoubleDouble p = TwoProduct(a.hi, b.hi);
    return QuickTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

// a / d for a whole number d below 2^26.
DoubleDouble DivideBySmall(DoubleDouble a, double d) {
    const double q1 = a.hi / d;
    const DoubleDouble p = TwoProduct(q1, d);
    const double rest = ((a.hi - p.hi) - p.lo) + a.lo;
    return QuickTwoSum(q1, rest / d);
}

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
