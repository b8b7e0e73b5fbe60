// Every compiled code path of Conversion must give the scalar kernel's
// output bit for bit, in every layout it has: random geometries,
// coefficients and signals, each converter run on an engine of the path
// under test in place of its own, and the fine-grid converter's plans at
// factors up to 441 with filters of thousands of taps, two channels a plan
// sharing one kernel layout. A path the processor cannot run is skipped
// with a message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "converters/converter_builder.h"
#include "converters/down_engine.h"
#include "converters/fine_grid_converter.h"
#include "converters/up_engine.h"
#include "kernels/kernel_path.h"
#include "kernels/up_kernel.h"
#include "velumor.h"

namespace {

using velumor::KernelPath;

using velumor::DownEngine;
using velumor::MakeDownSampler;
using velumor::MakeUpSampler;
using velumor::UpEngine;
using velumor::UpLayoutChoice;

// The upsampler's vector layouts, each of which every vector path runs.
constexpr std::pair<UpLayoutChoice, const char*> kUpLayouts[] = {
    {UpLayoutChoice::kSlotLanes, "slot lanes"},
    {UpLayoutChoice::kOutputLanes, "output lanes"},
};

std::string PathName(KernelPath path) { return velumor::KernelPathName(path); }

// A converter run on an engine of the test's choosing instead of its own.
template <typename Converter, typename Engine>
struct OnEngine {
    Converter& converter;
    Engine& engine;
    void Conversion(const short* src, short* dst) { engine.Convert(src, dst); }
    int InputLength() const { return converter.InputLength; }
    int OutputLength() const { return converter.OutputLength; }
};

// Coefficients of mixed sizes and signs; now and then one large enough to
// drive outputs past the 16-bit range, past the 32-bit range while still
// finite, to infinity, or to NaN.
std::vector<float> RandomCoefficients(std::mt19937& rng, int count) {
    std::uniform_real_distribution<double> exponent(-7.0, 0.3);
    std::uniform_int_distribution<int> kind(0, 199);
    std::vector<float> values(static_cast<std::size_t>(std::max(count, 0)));
    for (float& v : values) {
        const double sign = kind(rng) % 2 ? 1.0 : -1.0;
        const int k = kind(rng);
        const double magnitude = k == 0 ? 3e37 : k == 1 ? 0.0 : k == 2 ? 1e6 : std::pow(10.0, exponent(rng));
        v = static_cast<float>(sign * magnitude);
    }
    return values;
}

// A frame of one of several kinds: full-range noise, a loud tone, a steady
// extreme, or sparse clicks.
std::vector<short> RandomFrame(std::mt19937& rng, int length) {
    std::vector<short> frame(static_cast<std::size_t>(length));
    std::uniform_int_distribution<int> sample(-32768, 32767);
    const int kind = std::uniform_int_distribution<int>(0, 3)(rng);
    const double frequency = std::uniform_real_distribution<double>(0.001, 0.5)(rng);
    for (std::size_t i = 0; i < frame.size(); ++i) {
        switch (kind) {
            case 0: frame[i] = static_cast<short>(sample(rng)); break;
            case 1: frame[i] = static_cast<short>(32767.0 * std::sin(frequency * double(i))); break;
            case 2: frame[i] = i % 2 ? short{32767} : short{-32768}; break;
            default: frame[i] = sample(rng) % 61 == 0 ? static_cast<short>(sample(rng)) : short{0};
        }
    }
    return frame;
}

// Runs the same frames through a converter on the scalar kernel and one on
// the engine under test and compares every output frame. Half of the runs
// convert in place; the bytes past OutputLength must stay untouched.
template <typename Converter, typename Engine>
void ExpectSameFrames(Converter& referenceConverter, Converter& testedConverter, Engine& engine,
                      std::mt19937& rng, const std::string& label) {
    const std::unique_ptr<Engine> scalar = Engine::OnPath(referenceConverter, KernelPath::kScalar);
    ASSERT_NE(scalar, nullptr);
    OnEngine<Converter, Engine> reference{referenceConverter, *scalar};
    OnEngine<Converter, Engine> tested{testedConverter, engine};
    const bool inPlace = rng() % 2 == 0;
    const std::size_t size =
        static_cast<std::size_t>(std::max(reference.InputLength(), reference.OutputLength()));
    for (int frame = 0; frame < 4; ++frame) {
        const std::vector<short> input = RandomFrame(rng, reference.InputLength());
        std::vector<short> expected(size, 7);
        std::vector<short> actual(size, 7);
        std::copy(input.begin(), input.end(), expected.begin());
        reference.Conversion(expected.data(), expected.data());
        if (inPlace) {
            std::copy(input.begin(), input.end(), actual.begin());
            tested.Conversion(actual.data(), actual.data());
        } else {
            tested.Conversion(input.data(), actual.data());
        }
        if (!inPlace) {
            expected.assign(expected.begin(), expected.begin() + reference.OutputLength());
            expected.resize(size, 7);
        }
        ASSERT_EQ(actual, expected) << label << ", frame " << frame;
    }
}

class KernelPathTest : public ::testing::TestWithParam<KernelPath> {
protected:
    void SetUp() override {
        if (!velumor::KernelPathAvailable(GetParam())) {
            GTEST_SKIP() << PathName(GetParam()) << " path: not built here or not run by this processor";
        }
    }
    // Both default converters at one frame duration, on the path's kernels.
    void ExpectDefaultConvertersMatch(float duration) {
        const std::string label = "duration " + std::to_string(duration);
        CDownSampler downReference(duration);
        CDownSampler down(duration);
        const std::unique_ptr<DownEngine> downEngine = DownEngine::OnPath(down, GetParam());
        ASSERT_NE(downEngine, nullptr) << label;
        ExpectSameFrames(downReference, down, *downEngine, rng_, "down, " + label);
        for (const auto& [layout, layoutName] : kUpLayouts) {
            CUpSampler upReference(duration);
            CUpSampler up(duration);
            const std::unique_ptr<UpEngine> upEngine = UpEngine::OnPath(up, GetParam(), layout);
            ASSERT_NE(upEngine, nullptr) << label << ", " << layoutName;
            ExpectSameFrames(upReference, up, *upEngine, rng_, "up, " + label + ", " + layoutName);
        }
    }

    // Every layout of the path on converters that make() builds alike.
    template <typename Make>
    void ExpectUpLayoutsMatch(Make make, const std::string& label) {
        for (const auto& [layout, layoutName] : kUpLayouts) {
            const std::unique_ptr<CUpSampler> reference = make();
            const std::unique_ptr<CUpSampler> tested = make();
            const std::unique_ptr<UpEngine> engine = UpEngine::OnPath(*tested, GetParam(), layout);
            ASSERT_NE(engine, nullptr) << label << ", " << layoutName;
            ExpectSameFrames(*reference, *tested, *engine, rng_, label + ", " + layoutName);
        }
    }

    // Frames of two channels on one plan: each through the scalar
    // definition on arrays of its own, and through an engine of the path in
    // the given layout, both engines sharing one prototype's plan and
    // coefficient blocks, as a stream's channels do.
    void ExpectPlanMatches(const velumor::FineGridPlan& plan, UpLayoutChoice layout,
                           const std::string& label) {
        const std::optional<velumor::UpKernel> prototype =
            velumor::UpKernelPrototypeFor(plan.ViewWith(nullptr, nullptr), GetParam(), layout);
        ASSERT_TRUE(prototype.has_value()) << label;
        const auto g = static_cast<std::size_t>(plan.G());
        const auto workLength = static_cast<std::size_t>(velumor::UpWorkLength(plan.InputLength(), plan.G()));
        struct Channel {
            std::vector<float> referenceHistory, testedHistory, referenceWork, testedWork;
            std::unique_ptr<UpEngine> reference, tested;
        };
        Channel channels[2];
        for (Channel& c : channels) {
            c.referenceHistory.resize(g);
            c.testedHistory.resize(g);
            c.referenceWork.resize(workLength);
            c.testedWork.resize(workLength);
            c.reference = UpEngine::OnPath(plan.ViewWith(c.referenceHistory.data(), c.referenceWork.data()),
                                           KernelPath::kScalar);
            c.tested = UpEngine::Sharing(plan.ViewWith(c.testedHistory.data(), c.testedWork.data()), *prototype);
        }
        const auto outputs = static_cast<std::size_t>(plan.OutputLength());
        for (int frame = 0; frame < 3; ++frame) {
            for (int channel = 0; channel < 2; ++channel) {
                Channel& c = channels[channel];
                const std::vector<short> input = RandomFrame(rng_, plan.InputLength());
                std::vector<short> expected(outputs + 1, 7);
                std::vector<short> actual(outputs + 1, 7);
                c.reference->Convert(input.data(), expected.data());
                c.tested->Convert(input.data(), actual.data());
                ASSERT_EQ(actual, expected) << label << ", channel " << channel << ", frame " << frame;
            }
        }
    }

    std::mt19937 rng_{20260514u};
};

TEST_P(KernelPathTest, DefaultConvertersAtManyFrameLengths) {
    for (const float duration : {0.001f, 0.0025f, 0.01f, 0.02f, 0.0232f, 0.03f, 0.1f, 1.0f}) {
        ExpectDefaultConvertersMatch(duration);
    }
}

TEST_P(KernelPathTest, DownsamplerOnRandomGeometries) {
    std::uniform_real_distribution<double> rate(4000.0, 96000.0);
    std::uniform_real_distribution<double> step(0.4, 8.0);
    std::uniform_real_distribution<double> duration(0.0005, 0.06);
    std::uniform_int_distribution<int> taps(0, 260);
    for (int run = 0; run < 60; ++run) {
        const float inputRate = static_cast<float>(rate(rng_));
        const float outputRate = static_cast<float>(inputRate / step(rng_));
        const float d = static_cast<float>(duration(rng_));
        const int tapCount = taps(rng_);
        const std::vector<float> coefficients = RandomCoefficients(rng_, tapCount);
        const std::string label = "run " + std::to_string(run) + ": " + std::to_string(inputRate) +
                                  " -> " + std::to_string(outputRate) + " Hz, " +
                                  std::to_string(d) + " s, " + std::to_string(tapCount) + " taps";
        const auto reference = MakeDownSampler(d, inputRate, outputRate, coefficients.data(), tapCount);
        const auto tested = MakeDownSampler(d, inputRate, outputRate, coefficients.data(), tapCount);
        if (reference->InputLength < tapCount / 2 || reference->OutputLength < 2) continue;
        const std::unique_ptr<DownEngine> engine = DownEngine::OnPath(*tested, GetParam());
        ASSERT_NE(engine, nullptr) << label;
        ExpectSameFrames(*reference, *tested, *engine, rng_, label);
    }
}

// Rates so far apart that the positions wrap to 32 bits and are clamped into
// the frame, back and forth: the path's stripes refuse them, and the
// converter keeps the scalar definition.
TEST_P(KernelPathTest, DownsamplerWithWrappedPositions) {
    const std::vector<float> coefficients = RandomCoefficients(rng_, 35);
    const auto tested = MakeDownSampler(2.14748365e9f, 2.14748365e9f, 5.96745508e-07f, coefficients.data(), 35);
    ASSERT_EQ(tested->OutputLength, 1281);
    EXPECT_EQ(DownEngine::OnPath(*tested, GetParam()), nullptr);
    EXPECT_EQ(DownEngine::ForConverter(*tested)->Path(), KernelPath::kScalar);
}

// Outputs so sparse that each stripe's windows lie far apart (19 outputs
// over 1900 input samples), and so dense that neighbours share most of
// their window.
TEST_P(KernelPathTest, DownsamplerWithSparseAndDenseOutputs) {
    for (const auto& [inputRate, outputRate] : {std::pair{96000.0f, 1000.0f}, std::pair{22050.0f, 22000.0f}}) {
        const std::vector<float> coefficients = RandomCoefficients(rng_, 95);
        const auto reference = MakeDownSampler(0.02f, inputRate, outputRate, coefficients.data(), 95);
        const auto tested = MakeDownSampler(0.02f, inputRate, outputRate, coefficients.data(), 95);
        const std::unique_ptr<DownEngine> engine = DownEngine::OnPath(*tested, GetParam());
        ASSERT_NE(engine, nullptr) << outputRate;
        ExpectSameFrames(*reference, *tested, *engine, rng_, std::to_string(outputRate) + " Hz");
    }
}

TEST_P(KernelPathTest, UpsamplerOnRandomGeometries) {
    std::uniform_real_distribution<double> rate(4000.0, 48000.0);
    std::uniform_real_distribution<double> step(1.0, 6.0);
    std::uniform_real_distribution<double> duration(0.001, 0.06);
    std::uniform_int_distribution<int> factor(1, 40);
    std::uniform_int_distribution<int> span(0, 30);
    int compared = 0;
    for (int run = 0; run < 60; ++run) {
        const float inputRate = static_cast<float>(rate(rng_));
        const float outputRate = static_cast<float>(inputRate * step(rng_));
        const float d = static_cast<float>(duration(rng_));
        const int l = factor(rng_);
        const int fileTaps = l * span(rng_) + static_cast<int>(rng_() % 3);
        const std::vector<float> coefficients = RandomCoefficients(rng_, fileTaps);
        const std::string label = "run " + std::to_string(run) + ": " + std::to_string(inputRate) +
                                  " -> " + std::to_string(outputRate) + " Hz, " +
                                  std::to_string(d) + " s, factor " + std::to_string(l) + ", " +
                                  std::to_string(fileTaps) + " file taps";
        const auto make = [&] {
            return MakeUpSampler(d, inputRate, outputRate, l, coefficients.data(), fileTaps);
        };
        const std::unique_ptr<CUpSampler> geometry = make();
        if (geometry->InputLength < geometry->Span - 1 || geometry->OutputLength < 1) continue;
        // Sums without taps are left to the scalar definition.
        if (geometry->Span < 2) {
            for (const auto& [layout, layoutName] : kUpLayouts) {
                EXPECT_EQ(UpEngine::OnPath(*geometry, GetParam(), layout), nullptr) << label << ", " << layoutName;
            }
            continue;
        }
        ExpectUpLayoutsMatch(make, label);
        ++compared;
    }
    EXPECT_GE(compared, 30);
}

// The benchmarked factors at rates around the default, with outputs whose
// BaseIndex and Phase disagree, positions that need both their first and
// last phase row, and outputs too far apart to share a window; factors 1
// to 3 put several positions in a vector.
TEST_P(KernelPathTest, UpsamplerWithCommonFactors) {
    std::uniform_real_distribution<double> step(1.2, 5.0);
    std::uniform_real_distribution<double> duration(0.0005, 0.05);
    std::uniform_int_distribution<int> span(1, 24);
    constexpr int kFactors[] = {1, 2, 3, 6, 8, 16, 32, 64, 128, 256};
    for (int run = 0; run < 60; ++run) {
        const int factor = kFactors[run % 10];
        const float inputRate = 8000.0f;
        const float outputRate = static_cast<float>(inputRate * step(rng_));
        const float d = static_cast<float>(duration(rng_));
        const int fileTaps = factor * span(rng_) + static_cast<int>(rng_() % 3);
        const std::vector<float> coefficients = RandomCoefficients(rng_, fileTaps);
        const std::string label = "run " + std::to_string(run) + ": 8000 -> " +
                                  std::to_string(outputRate) + " Hz, " + std::to_string(d) +
                                  " s, factor " + std::to_string(factor) + ", " +
                                  std::to_string(fileTaps) + " file taps";
        const auto make = [&] {
            return MakeUpSampler(d, inputRate, outputRate, factor, coefficients.data(), fileTaps);
        };
        if (make()->OutputLength < 1) continue;
        ExpectUpLayoutsMatch(make, label);
    }
}

// A caller who writes Coefficients between frames gets the coefficients it
// wrote, in every layout, including those that lay them out beforehand.
TEST_P(KernelPathTest, UpsamplerFollowsCoefficientsWrittenBetweenFrames) {
    for (const int factor : {2, 8, 32, 160}) {
        const int fileTaps = factor * 12 + 1;
        const std::vector<float> coefficients = RandomCoefficients(rng_, fileTaps);
        const std::vector<float> rewritten = RandomCoefficients(rng_, fileTaps);
        for (const auto& [layout, layoutName] : kUpLayouts) {
            const std::string label = "factor " + std::to_string(factor) + ", " + layoutName;
            const auto reference = MakeUpSampler(0.02f, 8000.0f, 22050.0f, factor, coefficients.data(), fileTaps);
            const auto tested = MakeUpSampler(0.02f, 8000.0f, 22050.0f, factor, coefficients.data(), fileTaps);
            const std::unique_ptr<UpEngine> engine = UpEngine::OnPath(*tested, GetParam(), layout);
            ASSERT_NE(engine, nullptr) << label;
            ExpectSameFrames(*reference, *tested, *engine, rng_, label);
            std::copy(rewritten.begin(), rewritten.end(), reference->Coefficients);
            std::copy(rewritten.begin(), rewritten.end(), tested->Coefficients);
            ExpectSameFrames(*reference, *tested, *engine, rng_, label + ", rewritten");
        }
    }
}

// The fine-grid converter's plans, in both directions, at the factors the
// designed rate pairs use and around them, with filters of up to 5,000
// taps: each layout against the scalar definition on the same plan.
TEST_P(KernelPathTest, FineGridPlansWithLargeFactorsAndLongFilters) {
    constexpr int kFactors[] = {1, 3, 7, 16, 64, 147, 160, 256, 441};
    std::uniform_real_distribution<double> rate(4000.0, 96000.0);
    std::uniform_real_distribution<double> duration(0.002, 0.04);
    for (int run = 0; run < 36; ++run) {
        const int factor = kFactors[run % 9];
        const int mostG = std::max(1, 5000 / factor);
        const int g = std::uniform_int_distribution<int>(1, std::min(mostG, 300))(rng_);
        const float inputRate = static_cast<float>(rate(rng_));
        const float outputRate = static_cast<float>(rate(rng_));
        const float d = static_cast<float>(duration(rng_));
        const velumor::FineGridPlan plan(d, inputRate, outputRate, factor,
                                         RandomCoefficients(rng_, factor * g + 1));
        if (plan.InputLength() < g || plan.OutputLength() < 1) continue;
        const std::string label = "run " + std::to_string(run) + ": " + std::to_string(inputRate) +
                                  " -> " + std::to_string(outputRate) + " Hz, " + std::to_string(d) +
                                  " s, factor " + std::to_string(factor) + ", G " + std::to_string(g);
        for (const auto& [layout, layoutName] : kUpLayouts) {
            ExpectPlanMatches(plan, layout, label + ", " + layoutName);
        }
    }
}

// The designed rate pairs, whose steps are whole grid positions: their
// phases repeat along the frame, so many groups of output lanes share a
// coefficient block and run in shared tiles.
TEST_P(KernelPathTest, FineGridPlansOfDesignedRatePairs) {
    struct Pair {
        float inputRate;
        float outputRate;
        int factor;
    };
    constexpr Pair kPairs[] = {{22050.0f, 8000.0f, 160}, {44100.0f, 48000.0f, 160},
                               {8000.0f, 22050.0f, 441}, {48000.0f, 44100.0f, 147},
                               {48000.0f, 16000.0f, 1},  {24000.0f, 8000.0f, 1}};
    for (const Pair& pair : kPairs) {
        for (const float d : {0.02f, 0.1f}) {
            const int g = pair.factor == 1 ? std::uniform_int_distribution<int>(100, 250)(rng_)
                                           : std::uniform_int_distribution<int>(8, 110)(rng_);
            const velumor::FineGridPlan plan(d, pair.inputRate, pair.outputRate, pair.factor,
                                             RandomCoefficients(rng_, pair.factor * g + 1));
            const std::string label = std::to_string(pair.inputRate) + " -> " +
                                      std::to_string(pair.outputRate) + " Hz, " + std::to_string(d) +
                                      " s, G " + std::to_string(g);
            for (const auto& [layout, layoutName] : kUpLayouts) {
                ExpectPlanMatches(plan, layout, label + ", " + layoutName);
            }
        }
    }
}

// Plans whose every output lies on the grid (Step whole, UpperWeight 0), at
// small and large factors: where no upper sum can overflow a float, the
// output lanes form the lower sums only; where one can (a coefficient of
// 3e37 in an upper row), they form both, since 0 x infinity shows as a 0
// sample; a huge coefficient read only by lower sums keeps them lower-only
// with outputs that overflow. Every layout gives the scalar definition's
// samples either way.
TEST_P(KernelPathTest, FineGridPlansOnTheGrid) {
    struct OnGrid {
        int inputLength;
        int outputLength;
        int factor;
    };
    constexpr OnGrid kGeometries[] = {
        {480, 160, 1},  {441, 147, 1},  {300, 100, 1},   {160, 320, 2},  {320, 160, 3},
        {160, 480, 3},  {441, 160, 160}, {882, 960, 160}, {160, 441, 441},
    };
    enum class Coefficients { kBounded, kHugeUpperRow, kHugeLowerOnly };
    constexpr std::pair<Coefficients, const char*> kKinds[] = {
        {Coefficients::kBounded, "bounded"},
        {Coefficients::kHugeUpperRow, "3e37 in an upper row"},
        {Coefficients::kHugeLowerOnly, "3e37 in a lower row alone"},
    };
    std::uniform_real_distribution<double> small(-0.5, 0.5);
    for (const OnGrid& geometry : kGeometries) {
        for (const int g : {1, 7, 40, 120}) {
            if (g > geometry.inputLength) continue;
            for (const auto& [kind, kindName] : kKinds) {
                const int f = geometry.factor;
                std::vector<float> coefficients(static_cast<std::size_t>(f * g + 1));
                for (float& c : coefficients) c = static_cast<float>(small(rng_));
                // C[L G] is read by the lower sums of phase 0 alone; C[L G - 1]
                // by the upper sums of phase 0.
                if (kind == Coefficients::kHugeUpperRow) coefficients[coefficients.size() - 2] = 3e37f;
                if (kind == Coefficients::kHugeLowerOnly) coefficients.back() = 3e37f;
                const velumor::FineGridPlan plan(0.02f, 50.0f * static_cast<float>(geometry.inputLength),
                                                 50.0f * static_cast<float>(geometry.outputLength), f,
                                                 std::move(coefficients));
                ASSERT_EQ(plan.InputLength(), geometry.inputLength);
                ASSERT_EQ(plan.OutputLength(), geometry.outputLength);
                const std::string label = std::to_string(geometry.inputLength) + " -> " +
                                          std::to_string(geometry.outputLength) + ", factor " +
                                          std::to_string(f) + ", G " + std::to_string(g) + ", " + kindName;
                std::vector<float> history(static_cast<std::size_t>(g));
                std::vector<float> work(static_cast<std::size_t>(velumor::UpWorkLength(plan.InputLength(), g)));
                const std::optional<velumor::UpKernel> kernel = velumor::UpKernelFor(
                    plan.ViewWith(history.data(), work.data()), GetParam(), UpLayoutChoice::kOutputLanes);
                ASSERT_TRUE(kernel && kernel->layout.outputLanes) << label;
                EXPECT_EQ(kernel->layout.outputLanes->lowerOnly, kind != Coefficients::kHugeUpperRow) << label;
                for (const auto& [layout, layoutName] : kUpLayouts) {
                    ExpectPlanMatches(plan, layout, label + ", " + layoutName);
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, KernelPathTest,
                         ::testing::Values(KernelPath::kSse2, KernelPath::kNeon, KernelPath::kSimd128,
                                           KernelPath::kAvx2, KernelPath::kAvx512),
                         [](const ::testing::TestParamInfo<KernelPath>& info) {
                             return PathName(info.param);
                         });

}  // namespace
