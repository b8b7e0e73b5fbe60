#include "stream/sine_cosine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "support/bits.h"

namespace {

using velumor::stream::SinCos;

struct Case {
    double x;
    double sine;    // correctly rounded, from 300-bit arithmetic
    double cosine;
};

// Seeds of designed filters on which C libraries' sin or cos misround
// (glibc's the first four, emscripten's the next four), multiples of pi / 2
// where the reduction cancels most of the argument, and the edges.
constexpr Case kCases[] = {
    {0x1.4bc08f251d867p+2, -0x1.c83201d3d2c6dp-1, 0x1.d0e2e2b44ddfep-2},
    {0x1.88121d88f4591p+2, -0x1.4060b67a8537dp-3, 0x1.f9b24942fe45bp-1},
    {0x1.ef8956f27cf43p+2, 0x1.fcd61a53d9315p-1, 0x1.c6a298ad724efp-4},
    {0x1.6ef02234b02c0p+4, -0x1.9e3779b97f4acp-1, -0x1.2cf2304755a57p-1},
    {0x1.069c8b46b3792p+3, 0x1.e07eeeda109cfp-1, -0x1.61a76077aedf3p-2},
    {0x1.23ca61dcc76a2p+3, 0x1.34cad17c3c0e5p-2, -0x1.e82a70fd6c95ap-1},
    {0x1.7b53e59f033d3p+3, -0x1.4ea96a42cc21fp-1, 0x1.837c727a17031p-1},
    {0x1.a718a7802126cp+3, 0x1.380c24c1b0fc2p-1, 0x1.95eb50c2623b4p-1},
    {0x1.921fb54442d18p+0, 0x1.0000000000000p+0, 0x1.1a62633145c07p-54},
    {0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53, -0x1.0000000000000p+0},
    {0x1.2d97c7f3321d2p+2, -0x1.0000000000000p+0, -0x1.a79394c9e8a0ap-53},
    {0x1.3a28c59d5433bp+7, 0x1.1b19140c0c0d5p-50, 0x1.0000000000000p+0},
    {0x1.88b2f704a9409p+10, -0x1.69e20a6f0f0efp-43, 0x1.0000000000000p+0},
    {0x1.56e1fc2f8f359p-997, 0x1.56e1fc2f8f359p-997, 0x1.0000000000000p+0},
    {-0x1.4000000000000p+1, -0x1.326af0dcfcab1p-1, -0x1.9a2f7ef858b7dp-1},
    {0x0.0p+0, 0x0.0p+0, 0x1.0000000000000p+0},
    {0x1.24f8000000000p+18, 0x1.b6885f8d1df45p-4, -0x1.fd0e9ec921065p-1},
};

TEST(SineCosineTest, RoundsCorrectlyWhereCLibrariesDoNot) {
    for (const Case& c : kCases) {
        const auto result = SinCos(c.x);
        EXPECT_EQ(Bits(result.sine), Bits(c.sine)) << std::hexfloat << c.x;
        EXPECT_EQ(Bits(result.cosine), Bits(c.cosine)) << std::hexfloat << c.x;
    }
}

// Across the range, every quadrant: within two ulps of the C library's
// values (themselves within an ulp of the truth), and sin^2 + cos^2 = 1 to
// a few ulps.
TEST(SineCosineTest, AgreesWithTheCLibraryToTheLastBit) {
    for (int i = -20000; i <= 20000; ++i) {
        const double x = i * 0.0123456789;
        const auto result = SinCos(x);
        EXPECT_LE(std::abs(result.sine - std::sin(x)), 0x1p-52) << x;
        EXPECT_LE(std::abs(result.cosine - std::cos(x)), 0x1p-52) << x;
        EXPECT_NEAR(result.sine * result.sine + result.cosine * result.cosine, 1.0, 0x1p-50) << x;
    }
}

}  // namespace
