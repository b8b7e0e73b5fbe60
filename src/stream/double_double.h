// Double-double arithmetic: a value held as the unevaluated sum hi + lo of
// two doubles, about 106 bits, from plain IEEE double operations only, so
// that every platform gives the same bits. For the design's few
// transcendental values (stream/sine_cosine.h, stream/decimal_logarithm.h).
#ifndef VELUMOR_STREAM_DOUBLE_DOUBLE_H
#define VELUMOR_STREAM_DOUBLE_DOUBLE_H

// The error terms rely on every product and sum being rounded on its own;
// a fused multiply-add would change them.
#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#endif

namespace velumor::stream::dd {

struct DoubleDouble {
    double hi;
    double lo;
};

// s + e == a + b exactly, |e| <= half an ulp of s.
inline DoubleDouble TwoSum(double a, double b) {
    const double s = a + b;
    const double v = s - a;
    return {s, (a - (s - v)) + (b - v)};
}

// As TwoSum, for |a| >= |b|.
inline DoubleDouble QuickTwoSum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

// p + e == a * b exactly (Dekker's product, with Veltkamp's splitting).
inline DoubleDouble TwoProduct(double a, double b) {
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

inline DoubleDouble Add(DoubleDouble a, DoubleDouble b) {
    DoubleDouble s = TwoSum(a.hi, b.hi);
    const DoubleDouble t = TwoSum(a.lo, b.lo);
    s = QuickTwoSum(s.hi, s.lo + t.hi);
    return QuickTwoSum(s.hi, s.lo + t.lo);
}

inline DoubleDouble Negate(DoubleDouble a) { return {-a.hi, -a.lo}; }

inline DoubleDouble Multiply(DoubleDouble a, DoubleDouble b) {
    const DoubleDouble p = TwoProduct(a.hi, b.hi);
    return QuickTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

// a / d for a whole number d below 2^26.
inline DoubleDouble DivideBySmall(DoubleDouble a, double d) {
    const double q1 = a.hi / d;
    const DoubleDouble p = TwoProduct(q1, d);
    const double rest = ((a.hi - p.hi) - p.lo) + a.lo;
    return QuickTwoSum(q1, rest / d);
}

// a / b, by two corrections of the quotient of the high parts.
inline DoubleDouble Divide(DoubleDouble a, DoubleDouble b) {
    const double q1 = a.hi / b.hi;
    DoubleDouble rest = Add(a, Negate(Multiply({q1, 0.0}, b)));
    const double q2 = rest.hi / b.hi;
    rest = Add(rest, Negate(Multiply({q2, 0.0}, b)));
    const double q3 = rest.hi / b.hi;
    return Add(QuickTwoSum(q1, q2), {q3, 0.0});
}

}  // namespace velumor::stream::dd

#endif
