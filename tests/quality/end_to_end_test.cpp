// The end-to-end measurement finds what a converter really leaves: a
// halving "converter" that keeps every other sample (no filter at all), with
// a chosen gain and a chosen extra line added to its output, must come out
// with the aliases, level and line it was built with.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "end_to_end.h"
#include "signals.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr measure::RatePair kHalving{16000, 8000};

class EveryOtherSample : public measure::Converter {
public:
    EveryOtherSample(std::size_t chunk, double gain, double lineHz, double lineAmplitude)
        : chunk_(chunk), gain_(gain), lineHz_(lineHz), lineAmplitude_(lineAmplitude) {}

    std::size_t ChunkLength() const override { return chunk_; }

    void Process(const short* input, std::vector<short>& output) override {
        for (std::size_t i = 0; i < chunk_; i += 2) {
            const double line =
                lineAmplitude_ * std::cos(2 * kPi * lineHz_ * static_cast<double>(produced_++) / kHalving.output);
            output.push_back(static_cast<short>(std::lround(gain_ * input[i] + line)));
        }
    }

private:
    std::size_t chunk_;
    double gain_;
    double lineHz_;
    double lineAmplitude_;
    long produced_ = 0;
};

struct PlantedCase {
    const char* name;
    double gain;
    double lineDb;  // against a -6 dBFS tone; below -200: no line
    double expectedDeviationDb;
};

void PrintTo(const PlantedCase& c, std::ostream* out) { *out << c.name; }

measure::ConverterKind Planted(const PlantedCase& c, double lineHz) {
    const double amplitude = c.lineDb < -200 ? 0.0 : measure::kTestAmplitude * std::pow(10.0, c.lineDb / 20);
    return {c.name, [=](double seconds) {
                return std::make_unique<EveryOtherSample>(measure::ChunkSamples(seconds, kHalving.input),
                                                          c.gain, lineHz, amplitude);
            }};
}

class EndToEndMeasurement : public ::testing::TestWithParam<PlantedCase> {};

TEST_P(EndToEndMeasurement, ReportsTheLevelTheLineAndTheAliasesPlanted) {
    const PlantedCase& c = GetParam();
    constexpr double kLineHz = 1234.5;
    const measure::EndToEnd e = measure::MeasureEndToEnd(Planted(c, kLineHz), kHalving);

    EXPECT_NEAR(e.deviationDb, c.expectedDeviationDb, 0.01);
    if (c.lineDb < -200) {
        // Only the 16-bit rounding is left, spread as noise.
        EXPECT_LT(e.worstComponentDb, -100.0);
    } else {
        // Against the tone, which the gain has moved.
        EXPECT_NEAR(e.worstComponentDb, c.lineDb - 20 * std::log10(c.gain), 0.3);
        EXPECT_NEAR(e.worstComponentHz, kLineHz, 3.0);
    }
    // Nothing filters: every tone from 8000 - 3400 Hz up folds into the
    // band at its own level (the planted line may be larger still).
    EXPECT_GT(e.aliasDb, 20 * std::log10(c.gain) - 0.5);
    EXPECT_GE(e.aliasToneHz, 4600.0);
}

INSTANTIATE_TEST_SUITE_P(
    Quality, EndToEndMeasurement,
    ::testing::Values(PlantedCase{"clean", 1.0, -300, 0.0},
                      PlantedCase{"line_60_down", 1.0, -60, 0.0},
                      PlantedCase{"line_75_down", 1.0, -75, 0.0},
                      PlantedCase{"half_gain_line_80_down", 0.5, -80, 6.02}),
    [](const ::testing::TestParamInfo<PlantedCase>& param) { return std::string(param.param.name); });

TEST(EndToEndTones, CoverTheBandAndWhatFoldsIntoIt) {
    const measure::ToneBands down = measure::BandsOf({48000, 16000});
    EXPECT_DOUBLE_EQ(down.edgeHz, 6800.0);
    EXPECT_DOUBLE_EQ(down.foldFromHz, 9200.0);
    EXPECT_DOUBLE_EQ(down.foldToHz, 24000.0);
    const std::vector<double> pass = measure::PassbandTones(down);
    ASSERT_FALSE(pass.empty());
    EXPECT_NEAR(pass.front(), 100.0, 1.0);
    EXPECT_NEAR(pass.back(), 6800.0, 2.0);
    EXPECT_LT(pass.back(), 6800.0);
    const std::vector<double> folding = measure::FoldingTones(down);
    ASSERT_FALSE(folding.empty());
    EXPECT_GT(folding.front(), 9200.0);
    EXPECT_LT(folding.back(), 24000.0);
    EXPECT_GT(folding.back(), 0.99 * 24000.0);

    // Going up nothing folds; neither does it where the input's Nyquist
    // frequency lies below the output rate minus the edge.
    EXPECT_TRUE(measure::FoldingTones(measure::BandsOf({16000, 48000})).empty());
    EXPECT_TRUE(measure::FoldingTones(measure::BandsOf({48000, 44100})).empty());
}

}  // namespace
