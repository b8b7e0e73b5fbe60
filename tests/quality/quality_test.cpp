// The built-in filters' stated figures, measured with the quality tools on
// the library alone: the tables' own responses (from the converters'
// Coefficients), the downsampling filter run through the library, and the
// delays of the default converters.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "analysis.h"
#include "figures.h"
#include "measurements.h"
#include "velumor_converters.h"

namespace {

using measure::Decibels;
using measure::FilterTable;
using measure::TableMagnitude;

double TableDb(const FilterTable& table, double frequency) {
    return Decibels(TableMagnitude(table.coefficients, table.rate, frequency));
}

// Worst level of a table over [from, to], in steps of 1 Hz.
struct Range {
    double lowestDb;
    double highestDb;
};
Range TableRange(const FilterTable& table, double from, double to) {
    Range range{1e9, -1e9};
    for (double f = from; f <= to; f += 1.0) {
        const double level = TableDb(table, f);
        range.lowestDb = std::min(range.lowestDb, level);
        range.highestDb = std::max(range.highestDb, level);
    }
    return range;
}

TEST(BuiltInDownFilter, GainAndPassbandAsStated) {
    const FilterTable table = measure::BuiltInDownTable();
    ASSERT_EQ(table.coefficients.size(), 35u);
    EXPECT_NEAR(TableMagnitude(table.coefficients, table.rate, 0), 0.9675, 0.0001);
    // Within about 0.8 dB of unity up to 3.4 kHz (it peaks 0.81 dB above
    // unity near 2.9 kHz; against the DC gain it spans -0.36 to +1.09 dB).
    const Range passband = TableRange(table, 0, 3400);
    EXPECT_GT(passband.lowestDb, -0.85);
    EXPECT_LT(passband.highestDb, 0.85);
    EXPECT_NEAR(TableDb(table, 3600), -3.7, 0.1);
}

TEST(BuiltInDownFilter, AtLeast21DecibelsDownFrom4Kilohertz) {
    const FilterTable table = measure::BuiltInDownTable();
    EXPECT_LT(TableRange(table, 4000, table.rate / 2).highestDb, -21.0);
}

TEST(BuiltInUpFilter, FlatTo3400HertzAndAtLeast61DecibelsDownFrom5Kilohertz) {
    const FilterTable table = measure::BuiltInUpTable();
    ASSERT_EQ(table.coefficients.size(), 145u);
    ASSERT_EQ(table.rate, 64000.0);
    const Range passband = TableRange(table, 0, 3400);
    EXPECT_GT(passband.lowestDb, -0.01);
    EXPECT_LT(passband.highestDb, 0.01);
    EXPECT_LT(TableRange(table, 5000, 32000).highestDb, -61.0);
}

// The 35-tap table in a downsampler whose input and output rates are equal
// (Step 1): every output is the filter's own value at an input sample, so
// stepped tones show the filter's response as the library computes it.
// Each frame's first output (the copied input sample) and last 17 (whose
// window reads the zero tail) are left out of the fit.
TEST(BuiltInDownFilter, MeasuredThroughTheLibraryAsStated) {
    const FilterTable table = measure::BuiltInDownTable();
    const std::vector<float> values(table.coefficients.begin(), table.coefficients.end());
    const measure::RatePair rates{22050, 22050};
    const measure::ConverterKind filter = measure::TableDownSampler(rates, values);
    const measure::Layout layout;
    const std::size_t frame = measure::ChunkSamples(layout.frameSeconds, rates.input);
    const std::size_t begin = frame * static_cast<std::size_t>(layout.settleFrames);
    const std::size_t end = begin + frame * static_cast<std::size_t>(layout.blockFrames);
    auto interior = [frame](std::size_t n) { return n % frame >= 1 && n % frame < frame - 17; };

    for (double f = 100; f <= 11000; f += 100) {
        SCOPED_TRACE("tone at " + std::to_string(f) + " Hz");
        const std::vector<short> input = measure::Tone(
            rates.input, f, measure::kTestAmplitude, frame * static_cast<std::size_t>(layout.TotalFrames()));
        const std::vector<short> output = measure::RunStream(filter, input, layout.frameSeconds);
        const measure::ToneFit fit = measure::FitTone(output, rates.input, f, begin, end, interior);
        const double level = Decibels(fit.amplitude / measure::kTestAmplitude);
        // The table's response, up to the 16-bit rounding of input and output.
        EXPECT_NEAR(fit.amplitude / measure::kTestAmplitude,
                    TableMagnitude(table.coefficients, table.rate, f), 1e-4);
        if (f <= 3400) {
            EXPECT_GT(level, -0.85);
            EXPECT_LT(level, 0.85);
        }
        if (f >= 4000) {
            EXPECT_LT(level, -21.0);
        }
    }
}

struct DelayCase {
    const char* name;
    measure::ConverterKind kind;
    measure::RatePair rates;
    double inputSamples;
};

void PrintTo(const DelayCase& c, std::ostream* out) { *out << c.name; }

class DefaultConverterDelay : public ::testing::TestWithParam<DelayCase> {};

// Group delay at 1 kHz from the phase of stepped tones, and the output the
// converter holds back: none for either, so the delay is all in the phase.
TEST_P(DefaultConverterDelay, IsAsStated) {
    const DelayCase& c = GetParam();
    std::vector<measure::ToneResponse> tones;
    for (double f : {950.0, 975.0, 1025.0, 1050.0}) {
        tones.push_back(measure::MeasureTone(c.kind, c.rates, f, measure::Layout{}, 0));
        EXPECT_EQ(tones.back().heldBack, 0.0);
    }
    const double delayMs = measure::GroupDelayMsAt(tones, c.rates, 1000);
    EXPECT_NEAR(delayMs / 1000 * c.rates.input, c.inputSamples, 0.02);
}

INSTANTIATE_TEST_SUITE_P(
    Quality, DefaultConverterDelay,
    ::testing::Values(DelayCase{"down", measure::BuiltInDownSampler(), measure::kDefaultDown, 0.0},
                      DelayCase{"up", measure::BuiltInUpSampler(), measure::kDefaultUp, 9.0}),
    [](const ::testing::TestParamInfo<DelayCase>& param) { return std::string(param.param.name); });

}  // namespace
