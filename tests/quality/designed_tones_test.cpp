// Every common rate pair, through a stream with its default (designed)
// filter, measured end to end with pure tones at -6 dBFS: tones from 100 Hz
// to 0.85 x the lower Nyquist frequency keep their level within 0.1 dB, and
// nothing else in the output comes within 90 dB of them; going down, tones
// that would fold into that band leave nothing above -90 dB in it (what
// they leave in the transition band above it is allowed).
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "end_to_end.h"
#include "stream_converters.h"

namespace {

struct PairCase {
    int in;
    int out;
};

void PrintTo(const PairCase& c, std::ostream* os) { *os << c.in << "To" << c.out; }

std::string Name(const testing::TestParamInfo<PairCase>& info) {
    return std::to_string(info.param.in) + "To" + std::to_string(info.param.out);
}

measure::RatePair Rates(const PairCase& c) { return {static_cast<double>(c.in), static_cast<double>(c.out)}; }

class ToneQualityTest : public testing::TestWithParam<PairCase> {};

TEST_P(ToneQualityTest, PassbandTonesKeepTheirLevelAndNothingElseComesWithin90Decibels) {
    const measure::RatePair rates = Rates(GetParam());
    const measure::ConverterKind designed = measure::StreamConverter(rates, VELUMOR_FILTER_DESIGNED);
    const double edge = measure::BandsOf(rates).edgeHz;
    // Low, middle and band edge; none a simple fraction of either rate, so
    // that the input's own rounding spreads as noise instead of lines.
    for (const double hz : {103.7, 0.437 * edge, edge - 1.3}) {
        SCOPED_TRACE(std::to_string(hz) + " Hz");
        const measure::ToneOutcome tone = measure::MeasurePassbandTone(designed, rates, hz);
        EXPECT_NEAR(tone.levelDb, 0.0, 0.1);
        EXPECT_LT(tone.worstDb, -90.0) << "worst other component at " << tone.worstHz << " Hz";
    }
}

class FoldingToneTest : public testing::TestWithParam<PairCase> {};

TEST_P(FoldingToneTest, TonesThatWouldFoldIntoTheBandAreRemoved) {
    const measure::RatePair rates = Rates(GetParam());
    const measure::ConverterKind designed = measure::StreamConverter(rates, VELUMOR_FILTER_DESIGNED);
    const measure::ToneBands bands = measure::BandsOf(rates);
    for (const double hz : {bands.foldFromHz + 3.1, 0.5 * (bands.foldFromHz + bands.foldToHz) + 0.7,
                            0.98 * bands.foldToHz + 0.3}) {
        SCOPED_TRACE(std::to_string(hz) + " Hz");
        const measure::ToneOutcome tone = measure::MeasureFoldingTone(designed, rates, hz);
        EXPECT_LT(tone.worstDb, -90.0) << "left at " << tone.worstHz << " Hz";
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
