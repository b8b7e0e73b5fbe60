// The converters of one FineGridPlan (a stream's channels) share its
// kernel's layout, read-only: the plan and coefficient blocks are built once
// per plan, each converter keeps its own scratch, and every channel gives
// the bits that a converter on a plan of its own, or a CUpSampler built
// from the same coefficients (whose blocks are its own), gives for its
// signal.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "converters/converter_builder.h"
#include "converters/fine_grid_converter.h"
#include "kernels/kernel_path.h"

namespace {

using velumor::FineGridConverter;
using velumor::FineGridPlan;
using velumor::UpLayout;

struct PlanCase {
    const char* name;
    float inputRate;
    float outputRate;
    int factor;
    int g;
};

// Designed rate pairs' geometries: large factors, which take output lanes
// on every vector path, and factor 1, which takes slot lanes.
constexpr PlanCase kCases[] = {
    {"48000 -> 44100", 48000.0f, 44100.0f, 147, 44},
    {"8000 -> 22050", 8000.0f, 22050.0f, 441, 42},
    {"22050 -> 8000", 22050.0f, 8000.0f, 160, 110},
    {"48000 -> 16000", 48000.0f, 16000.0f, 1, 100},
};

constexpr double kPi = 3.14159265358979323846;

// A windowed sinc on the fine grid, as designs are, slightly perturbed so
// that no two coefficients are alike by symmetry.
std::vector<float> Filter(int factor, int g) {
    const int taps = factor * g + 1;
    std::vector<float> c(static_cast<std::size_t>(taps));
    const double centre = (taps - 1) / 2.0;
    for (int i = 0; i < taps; ++i) {
        const double x = (i - centre) / factor;
        const double sinc = x == 0.0 ? 1.0 : std::sin(kPi * x) / (kPi * x);
        const double window = 0.5 + 0.5 * std::cos(kPi * (i - centre) / (centre + 1.0));
        c[static_cast<std::size_t>(i)] = static_cast<float>(sinc * window * (1.0 + 1e-4 * (i % 7)));
    }
    return c;
}

std::shared_ptr<const FineGridPlan> MakePlan(const PlanCase& c) {
    return std::make_shared<const FineGridPlan>(0.02f, c.inputRate, c.outputRate, c.factor,
                                                Filter(c.factor, c.g));
}

const UpLayout& LayoutOf(const FineGridConverter& converter) {
    return converter.Engine().Kernel().layout;
}

TEST(FineGridConverterTest, ConvertersOfOnePlanShareItsLayout) {
    if (velumor::BestKernelPath() == velumor::KernelPath::kScalar) {
        GTEST_SKIP() << "no vector path here: the scalar definition has no layout to share";
    }
    for (const PlanCase& c : kCases) {
        const auto plan = MakePlan(c);
        const FineGridConverter first(plan);
        const FineGridConverter second(plan);
        const UpLayout& a = LayoutOf(first);
        const UpLayout& b = LayoutOf(second);
        const UpLayout& prototype = plan->Kernel().layout;
        ASSERT_TRUE(a.outputLanes || a.slotLanes) << c.name;
        EXPECT_EQ(a.outputLanes, prototype.outputLanes) << c.name;
        EXPECT_EQ(b.outputLanes, prototype.outputLanes) << c.name;
        EXPECT_EQ(a.slotLanes, prototype.slotLanes) << c.name;
        EXPECT_EQ(b.slotLanes, prototype.slotLanes) << c.name;
        if (a.outputLanes) {
            EXPECT_EQ(a.outputScratch.Blocks(), prototype.outputScratch.Blocks()) << c.name;
            EXPECT_EQ(b.outputScratch.Blocks(), prototype.outputScratch.Blocks()) << c.name;
            EXPECT_NE(a.outputScratch.work.data, b.outputScratch.work.data) << c.name;
        } else {
            EXPECT_NE(a.slotScratch.grid.data, b.slotScratch.grid.data) << c.name;
            EXPECT_NE(a.slotScratch.work.data, b.slotScratch.work.data) << c.name;
        }
    }
}

TEST(FineGridConverterTest, ChannelsOfOnePlanGiveTheBitsOfSeparateConverters) {
    std::mt19937 rng(20260611u);
    std::uniform_int_distribution<int> sample(-32768, 32767);
    for (const PlanCase& c : kCases) {
        const auto shared = MakePlan(c);
        const std::vector<float> filter = Filter(c.factor, c.g);
        constexpr int kChannels = 3;
        std::vector<std::unique_ptr<FineGridConverter>> channels, alone;
        std::vector<std::unique_ptr<CUpSampler>> frameClass;
        for (int k = 0; k < kChannels; ++k) {
            channels.push_back(std::make_unique<FineGridConverter>(shared));
            alone.push_back(std::make_unique<FineGridConverter>(MakePlan(c)));
            // A file of L * G + 1 entries gives CUpSampler G + 1 taps a sum
            // at factor 1 (a zero past the end): that factor has no twin.
            if (c.factor > 1) {
                frameClass.push_back(velumor::MakeUpSampler(0.02f, c.inputRate, c.outputRate, c.factor,
                                                            filter.data(), static_cast<int>(filter.size())));
            }
        }
        const auto inputs = static_cast<std::size_t>(shared->InputLength());
        const auto outputs = static_cast<std::size_t>(shared->OutputLength());
        // Frames of each channel in turn, as a stream converts them, each
        // channel with a signal of its own.
        for (int frame = 0; frame < 4; ++frame) {
            for (int k = 0; k < kChannels; ++k) {
                std::vector<short> input(inputs);
                for (short& v : input) v = static_cast<short>(sample(rng) >> (2 * k));
                std::vector<short> fromShared(outputs), fromAlone(outputs), fromFrameClass(outputs);
                channels[static_cast<std::size_t>(k)]->Convert(input.data(), fromShared.data());
                alone[static_cast<std::size_t>(k)]->Convert(input.data(), fromAlone.data());
                const std::string label =
                    std::string(c.name) + ", channel " + std::to_string(k) + ", frame " + std::to_string(frame);
                ASSERT_EQ(fromShared, fromAlone) << label;
                if (frameClass.empty()) continue;
                frameClass[static_cast<std::size_t>(k)]->Conversion(input.data(), fromFrameClass.data());
                ASSERT_EQ(fromShared, fromFrameClass) << label;
            }
        }
    }
}

}  // namespace
