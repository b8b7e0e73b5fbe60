// The design of fine-grid conversions: what it refuses, the shape of the
// coefficient tables, the frames it assumes and the figures it states.
// What the figures promise is checked against real tones in a lab, not
// here; these catch designs that break the converter's assumptions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "stream/amplitude_response.h"
#include "stream/errors.h"
#include "stream/filter_design.h"
#include "stream/grid_geometry.h"

namespace {

using velumor::stream::AmplitudeResponse;
using velumor::stream::ConversionDesign;
using velumor::stream::ConverterFrameLength;
using velumor::stream::DesignConversion;
using velumor::stream::StreamError;

struct Refusal {
    int in, out;
    std::optional<int> taps, factor;
    velumor_status status;
    std::string message;  // the start of it
};

TEST(DesignTest, RefusesWhatTheConverterCannotUse) {
    const Refusal cases[] = {
        {8000, 8000, std::nullopt, std::nullopt, VELUMOR_ERROR_RATE, "rates 8000 -> 8000 Hz"},
        {0, 8000, std::nullopt, std::nullopt, VELUMOR_ERROR_RATE, "rates 0 -> 8000 Hz"},
        {8000, 1000001, std::nullopt, std::nullopt, VELUMOR_ERROR_RATE, "rates 8000 -> 1000001 Hz"},
        {16000, 48000, std::nullopt, 0, VELUMOR_ERROR_DESIGN, "factor 0: out of range (1 to 1024)"},
        {16000, 48000, std::nullopt, 1025, VELUMOR_ERROR_DESIGN, "factor 1025: out of range"},
        {48000, 16000, 100, std::nullopt, VELUMOR_ERROR_DESIGN, "taps 100: the fine grid needs L*G+1 taps with G even"},
        {48000, 16000, 1, std::nullopt, VELUMOR_ERROR_DESIGN, "taps 1: out of range"},
        {16000, 48000, 11, 3, VELUMOR_ERROR_DESIGN, "taps 11: the fine grid needs L*G+1 taps with G even (factor 3: e.g. 7 or 13)"},
        {16000, 48000, 5, 3, VELUMOR_ERROR_DESIGN, "taps 5: the fine grid needs"},
        {16000, 48000, 1000003, 1, VELUMOR_ERROR_DESIGN, "taps 1000003: out of range"},
        // Too short to be a low-pass filter at all: its window would be rectangular.
        {22050, 8000, 3, std::nullopt, VELUMOR_ERROR_DESIGN, "taps 3: too few to shape the band: the filter would remove under 21 dB (at least 21 taps)"},
        {22050, 8000, 17, std::nullopt, VELUMOR_ERROR_DESIGN, "taps 17: too few to shape the band"},
        {48000, 16000, 21, 1, VELUMOR_ERROR_DESIGN, "taps 21: too few to shape the band: the filter would remove under 21 dB (at least 23 taps with factor 1)"},
        // A history of 22 input samples cannot fit a frame of at most 10 s at 1 Hz.
        {1, 2, 23, 1, VELUMOR_ERROR_DESIGN, "taps 23: G = 22 input samples exceeds the longest frame (10 samples)"},
        // A frame holding any history at 1 Hz would hold a million outputs a
        // second: more than a frame's tables may take at creation.
        {1, 1000000, std::nullopt, std::nullopt, VELUMOR_ERROR_DESIGN, "rates 1 -> 1000000: no frame of at most"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            DesignConversion(c.in, c.out, c.taps, c.factor);
            ADD_FAILURE() << "designed";
        } catch (const StreamError& e) {
            EXPECT_EQ(e.Status(), c.status);
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
}

struct Pair {
    int in, out;
    std::optional<int> taps, factor;
};

// Every pair the stream defaults to, some the caller shapes, and extremes.
constexpr std::nullopt_t kChoose = std::nullopt;
const Pair kPairs[] = {
    {22050, 8000, kChoose, kChoose},  {8000, 22050, kChoose, kChoose},    {24000, 8000, kChoose, kChoose},
    {22050, 16000, kChoose, kChoose}, {48000, 16000, kChoose, kChoose},   {44100, 48000, kChoose, kChoose},
    {48000, 44100, kChoose, kChoose}, {16000, 48000, kChoose, kChoose},   {8000, 16000, kChoose, kChoose},
    {44100, 16000, kChoose, kChoose}, {32000, 16000, kChoose, kChoose},   {8000, 22050, kChoose, 1024},
    {8000, 22050, 12 * 64 + 1, 64},   {48000, 16000, 201, kChoose},       {1000000, 1, kChoose, kChoose},
    {1000000, 8000, kChoose, kChoose}, {48000, 480, kChoose, kChoose},
    {999999, 1000000, kChoose, kChoose},
};

// The table as the converter reads it: L * G + 1 taps, G even, symmetric
// bit for bit, the two end taps 0 (each output value reads one of them),
// and every phase summing to 1 / L, so that a steady input comes out at
// its own level from every grid position.
TEST(DesignTest, CoefficientTablesFitTheFineGrid) {
    for (const Pair& p : kPairs) {
        const ConversionDesign d = DesignConversion(p.in, p.out, p.taps, p.factor);
        SCOPED_TRACE(std::to_string(p.in) + " -> " + std::to_string(p.out));
        const std::vector<float>& h = d.coefficients;
        ASSERT_EQ(h.size(), static_cast<std::size_t>(d.factor) * static_cast<std::size_t>(d.g) + 1);
        EXPECT_EQ(d.g % 2, 0);
        EXPECT_GE(d.g, 2);
        if (p.taps) {
            EXPECT_EQ(h.size(), static_cast<std::size_t>(*p.taps));
        } else {
            EXPECT_LE(h.size(), static_cast<std::size_t>(velumor::stream::kMaxChosenTaps));
        }
        if (p.factor) {
            EXPECT_EQ(d.factor, *p.factor);
        }
        EXPECT_EQ(d.filterRate, static_cast<double>(d.factor) * p.in);
        EXPECT_EQ(h.front(), 0.0f);
        EXPECT_EQ(h.back(), 0.0f);
        for (std::size_t i = 0; i < h.size() / 2; ++i) ASSERT_EQ(h[i], h[h.size() - 1 - i]) << "tap " << i;
        const auto l = static_cast<std::size_t>(d.factor);
        for (std::size_t phase = 0; phase < l; ++phase) {
            double sum = 0.0;
            for (std::size_t i = phase; i < h.size(); i += l) sum += h[i];
            ASSERT_NEAR(sum * static_cast<double>(d.factor), 1.0, 1e-5) << "phase " << phase;
        }
    }
}

// The frame holds whole samples at both rates in their exact ratio, as
// the converters count them from the float duration, and at least G input
// samples (the converter's history comes from one frame).
TEST(DesignTest, FramesKeepTheRatioAndHoldTheHistory) {
    for (const Pair& p : kPairs) {
        const ConversionDesign d = DesignConversion(p.in, p.out, p.taps, p.factor);
        SCOPED_TRACE(std::to_string(p.in) + " -> " + std::to_string(p.out));
        const auto seconds = static_cast<float>(d.frameSeconds);
        ASSERT_EQ(static_cast<double>(seconds), d.frameSeconds);
        const std::int64_t in = ConverterFrameLength(seconds, p.in);
        const std::int64_t out = ConverterFrameLength(seconds, p.out);
        EXPECT_EQ(in * p.out, out * p.in);
        EXPECT_GE(in, d.g);
        EXPECT_LE(d.frameSeconds, 10.0);
    }
}

struct Expected {
    int in, out;
    int factor;        // every output on the grid: a multiple of out / gcd, at least 2
    double frameSeconds;
};

// Where a table of kMaxChosenTaps allows it, the grid holds every output
// (no interpolation, an exact Step, 20 ms frames); the figures meet what
// the stream promises: flat to 0.1 dB up to 0.85 x the lower Nyquist
// frequency, nothing else within 90 dB.
TEST(DesignTest, CommonPairsRunOnTheGridAndMeetTheTargets) {
    const Expected cases[] = {
        {22050, 8000, 160, 0.02}, {8000, 22050, 441, 0.02}, {24000, 8000, 2, 0.02}, {22050, 16000, 320, 0.02},
        {48000, 16000, 2, 0.02}, {44100, 48000, 160, 0.02}, {48000, 44100, 147, 0.02}, {16000, 48000, 3, 0.02},
        {8000, 16000, 2, 0.02}, {44100, 16000, 160, 0.02}, {32000, 16000, 2, 0.02},
    };
    for (const Expected& c : cases) {
        const ConversionDesign d = DesignConversion(c.in, c.out, std::nullopt, std::nullopt);
        SCOPED_TRACE(std::to_string(c.in) + " -> " + std::to_string(c.out));
        const double lower = std::min(c.in, c.out);
        EXPECT_EQ(d.factor, c.factor);
        EXPECT_EQ(d.frameSeconds, static_cast<double>(static_cast<float>(c.frameSeconds)));
        EXPECT_EQ(d.cutoffHz, lower / 2.0);
        EXPECT_EQ(d.passbandEdgeHz, 0.425 * lower);
        EXPECT_NEAR(d.stopbandEdgeHz, 0.575 * lower, 1e-9 * lower);
        EXPECT_LE(d.passbandDeviationDb, 0.1);
        EXPECT_LE(d.worstComponentDb, -90.0);
        EXPECT_GE(d.worstComponentDb, -98.0);  // never better than the 16-bit store allows
    }
}

// A cap that binds says so in the figures instead of hiding it: 1 MHz to
// 1 Hz would need tens of millions of taps.
TEST(DesignTest, CappedDesignsStateTheWorseTruth) {
    const ConversionDesign d = DesignConversion(1000000, 1, std::nullopt, std::nullopt);
    EXPECT_LE(d.coefficients.size(), static_cast<std::size_t>(velumor::stream::kMaxChosenTaps));
    EXPECT_GT(d.coefficients.size(), static_cast<std::size_t>(velumor::stream::kMaxChosenTaps) * 9 / 10);
    EXPECT_GT(d.worstComponentDb, -20.0);
    // A short filter of the caller's is measured, not assumed.
    const ConversionDesign shortOne = DesignConversion(48000, 16000, 31, 1);
    EXPECT_GT(shortOne.worstComponentDb, -40.0);
}

// Going up at 8000 -> 22050 Hz with a factor of 64, Step (I * 64 / O) is
// no float: the frame is the shortest whose lengths are coprime (160 and
// 441 samples), so that no output after the first lies on an input
// sample, where phase and input sample could disagree.
TEST(DesignTest, InexactStepGetsCoprimeFrames) {
    const auto g = velumor::stream::ChooseGeometry(8000, 22050, 64, 44, 10.0);
    ASSERT_TRUE(g.has_value());
    EXPECT_FALSE(g->stepExact);
    EXPECT_EQ(g->inputLength, 160);
    EXPECT_EQ(g->outputLength, 441);
    EXPECT_EQ(std::gcd(g->inputLength, g->outputLength), 1);
    EXPECT_EQ(g->misplacedFraction, 0.0);
    EXPECT_GT(g->driftSeconds, 0.0);
    EXPECT_LT(g->driftSeconds, 1e-9);
}

// The FFT's table against the amplitude computed tap by tap.
TEST(DesignTest, ResponseTableMatchesDirectEvaluation) {
    const ConversionDesign d = DesignConversion(16000, 48000, std::nullopt, std::nullopt);
    const AmplitudeResponse response(d.coefficients, d.filterRate);
    const std::vector<double>& table = response.Samples();
    ASSERT_GT(table.size(), 1000u);
    for (std::size_t k = 0; k < table.size(); k += 97) {
        const double hz = static_cast<double>(k) * response.BinHz();
        double direct = 0.0;
        for (std::size_t i = 0; i < d.coefficients.size(); ++i) {
            const double centre = static_cast<double>(d.coefficients.size() - 1) / 2.0;
            direct += d.coefficients[i] * std::cos(2.0 * 3.14159265358979323846 * hz / d.filterRate *
                                                  (static_cast<double>(i) - centre));
        }
        ASSERT_NEAR(table[k], direct, 1e-12) << hz << " Hz";
        ASSERT_NEAR(response.At(hz), direct, 1e-12) << hz << " Hz";
    }
    EXPECT_TRUE(response.ResolvesLobes());
    EXPECT_GE(response.PeakIn(d.stopbandEdgeHz, d.filterRate / 2.0), std::abs(response.At(d.stopbandEdgeHz)));
}

}  // namespace
