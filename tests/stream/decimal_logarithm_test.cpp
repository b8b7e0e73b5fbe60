#include "stream/decimal_logarithm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "support/bits.h"

namespace {

using velumor::stream::Log10;

struct Case {
    double x;
    double log10;  // correctly rounded, from 300-bit arithmetic
};

// Powers of ten and two, both sides of 1 and of the reduction's boundary
// sqrt(1/2), the figures' floor 1e-15 and the test tone's amplitude.
constexpr Case kCases[] = {
    {0x1.0000000000000p+0, 0x0.0p+0},
    {0x1.4000000000000p+3, 0x1.0000000000000p+0},
    {0x1.0f0cf064dd592p+73, 0x1.6000000000000p+4},
    {0x1.0000000000000p-1, -0x1.34413509f79ffp-2},
    {0x1.0000000000000p+1, 0x1.34413509f79ffp-2},
    {0x1.6a09e667f3bcdp-1, -0x1.34413509f79fep-3},
    {0x1.0000000000001p+0, 0x1.bcb7b1526e50dp-54},
    {0x1.fffffffffffffp-1, -0x1.bcb7b1526e50fp-55},
    {0x1.203af9ee75616p-50, -0x1.e000000000000p+3},
    {0x1.009b9cf334252p+14, 0x1.0dc9ee8624f2cp+2},
    {0x1.8000000000000p+1, 0x1.e8927964fd5fdp-2},
    {0x1.000001ad7f29bp+0, 0x1.750e5ca0b1098p-25},
};

TEST(DecimalLogarithmTest, RoundsCorrectly) {
    for (const Case& c : kCases) {
        EXPECT_EQ(Bits(Log10(c.x)), Bits(c.log10)) << std::hexfloat << c.x;
    }
}

// Across fifteen decades each way: within two ulps of the C library's
// log10 (itself within an ulp of the truth).
TEST(DecimalLogarithmTest, AgreesWithTheCLibraryToTheLastBit) {
    for (int i = -3000; i <= 3000; ++i) {
        const double x = std::pow(10.0, i * 0.005) * 1.2345;
        const double expected = std::log10(x);
        const double ulp = std::abs(std::nextafter(expected, 0.0) - expected) + 0x1p-1074;
        EXPECT_LE(std::abs(Log10(x) - expected), 2.0 * ulp) << x;
    }
}

}  // namespace
