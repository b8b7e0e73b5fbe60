// Every common rate pair, through a stream with its default (designed)
// filter, measured end to end with pure tones at -6 dBFS: tones from 100 Hz
// to 0.85 x the lower Nyquist frequency keep their level within 0.1 dB, and
// nothing else in the output comes within 90 dB of them; going down, tones
// that would fold into that band leave nothing above -90 dB in it (what
// they leave in the transition band above it is allowed).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "analysis.h"
#include "spectrum.h"
#include "stream/stream_runner.h"

namespace {

constexpr double kAmplitude = 16384.0;  // -6 dBFS
constexpr std::size_t kBlock = 8192;    // output samples analysed

struct PairCase {
    int in;
    int out;
};

void PrintTo(const PairCase& c, std::ostream* os) { *os << c.in << "To" << c.out; }

std::string Name(const testing::TestParamInfo<PairCase>& info) {
    return std::to_string(info.param.in) + "To" + std::to_string(info.param.out);
}

std::vector<std::int16_t> ToneSamples(double hz, double rate, std::size_t count) {
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        samples[i] = static_cast<std::int16_t>(
            std::lround(kAmplitude * std::sin(2.0 * M_PI * hz * static_cast<double>(i) / rate)));
    }
    return samples;
}

struct Analysis {
    double toneDb;   // the tone's level against the input's
    double worstDb;  // the largest other line against the input tone
    double worstHz;
};

// Fits the tone (when toneHz > 0) by least squares and removes it, then
// finds the largest line left up to maxHz.
Analysis Analyse(const std::vector<std::int16_t>& block, double rate, double toneHz, double maxHz) {
    const std::vector<short> samples(block.begin(), block.end());
    std::vector<double> rest(block.begin(), block.end());
    double toneAmplitude = 0.0;
    if (toneHz > 0.0) {
        const measure::ToneFit fit = measure::FitTone(samples, rate, toneHz, 0, samples.size());
        toneAmplitude = fit.amplitude;
        for (std::size_t n = 0; n < rest.size(); ++n) {
            rest[n] -= fit.amplitude * std::cos(2.0 * M_PI * toneHz * static_cast<double>(n) / rate + fit.phase) +
                       fit.offset;
        }
    }
    const measure::Line worst = measure::LargestLine(rest, rate, maxHz);
    return {measure::Decibels(toneAmplitude / kAmplitude), measure::Decibels(worst.amplitude / kAmplitude),
            worst.hz};
}

// The output of `hz` through the pair's stream: kBlock samples from the
// middle of about twice as many, well past the start.
std::vector<std::int16_t> ConvertedTone(const PairCase& c, double hz) {
    const std::size_t inputCount = (2 * kBlock + 64) * static_cast<std::size_t>(c.in) /
                                   static_cast<std::size_t>(c.out);
    StreamSetup setup;
    setup.inputRate = c.in;
    setup.outputRate = c.out;
    const std::vector<std::int16_t> out =
        OneShot(setup, ToneSamples(hz, c.in, inputCount));
    if (out.size() < 2 * kBlock) return {};
    const auto from = out.begin() + static_cast<std::ptrdiff_t>(out.size() / 2 - kBlock / 2);
    return {from, from + static_cast<std::ptrdiff_t>(kBlock)};
}

class ToneQualityTest : public testing::TestWithParam<PairCase> {};

TEST_P(ToneQualityTest, PassbandTonesKeepTheirLevelAndNothingElseComesWithin90Decibels) {
    const PairCase& c = GetParam();
    const double edge = 0.85 * std::min(c.in, c.out) / 2.0;
    // Low, middle and band edge; none a simple fraction of either rate, so
    // that the input's own rounding spreads as noise instead of lines.
    for (const double hz : {103.7, 0.437 * edge, edge - 1.3}) {
        SCOPED_TRACE(std::to_string(hz) + " Hz");
        const std::vector<std::int16_t> block = ConvertedTone(c, hz);
        ASSERT_EQ(block.size(), kBlock);
        const Analysis a = Analyse(block, c.out, hz, c.out / 2.0);
        EXPECT_NEAR(a.toneDb, 0.0, 0.1);
        EXPECT_LT(a.worstDb - a.toneDb, -90.0) << "worst other component at " << a.worstHz << " Hz";
    }
}

class FoldingToneTest : public testing::TestWithParam<PairCase> {};

TEST_P(FoldingToneTest, TonesThatWouldFoldIntoTheBandAreRemoved) {
    const PairCase& c = GetParam();
    const double edge = 0.85 * c.out / 2.0;
    const double from = c.out - edge;
    const double nyquist = c.in / 2.0;
    for (const double hz : {from + 3.1, 0.5 * (from + nyquist) + 0.7, 0.98 * nyquist + 0.3}) {
        SCOPED_TRACE(std::to_string(hz) + " Hz");
        const std::vector<std::int16_t> block = ConvertedTone(c, hz);
        ASSERT_EQ(block.size(), kBlock);
        const Analysis a = Analyse(block, c.out, 0.0, edge);
        EXPECT_LT(a.worstDb, -90.0) << "left at " << a.worstHz << " Hz";
    }
}

INSTANTIATE_TEST_SUITE_P(
    CommonPairs, ToneQualityTest,
    testing::Values(PairCase{22050, 8000}, PairCase{8000, 22050}, PairCase{24000, 8000},
                    PairCase{22050, 16000}, PairCase{48000, 16000}, PairCase{44100, 16000},
                    PairCase{32000, 16000}, PairCase{44100, 48000}, PairCase{48000, 44100},
                    PairCase{16000, 48000}, PairCase{8000, 16000}),
    Name);

// Going down: nothing folds going up.
INSTANTIATE_TEST_SUITE_P(
    CommonPairsDown, FoldingToneTest,
    testing::Values(PairCase{22050, 8000}, PairCase{24000, 8000}, PairCase{22050, 16000},
                    PairCase{48000, 16000}, PairCase{44100, 16000}, PairCase{32000, 16000},
                    PairCase{48000, 44100}),
    Name);

}  // namespace
