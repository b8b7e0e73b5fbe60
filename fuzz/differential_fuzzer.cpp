// Differential fuzz target: every kernel this processor runs, in every
// layout, must give the scalar kernel's output bit for bit, on geometries,
// coefficients and frames chosen by the fuzzer. The coefficients are written
// straight into the converters' Coefficients arrays after the kernels were
// built, which every path must see on the next frame (the layouts that lay
// them out beforehand check them on every frame). Fine-grid plans, mostly
// with every output on the grid, run each path against the scalar
// definition too, with coefficients that do or do not keep the upper sums
// finite (the output lanes skip those sums only where they cannot show),
// two channels on each kernel's shared layout.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numeric>
#include <type_traits>
#include <utility>
#include <vector>

#include "converters/engine_of.h"
#include "converters/fine_grid_converter.h"
#include "converters/up_engine.h"
#include "kernels/kernel_path.h"
#include "velumor.h"

namespace {

using velumor::KernelPath;

// A converter run on an engine of one kernel in place of its own.
template <typename Converter>
struct OnKernel {
    std::unique_ptr<Converter> converter;
    std::unique_ptr<typename velumor::EngineOf<Converter>::Type> engine;
    void Conversion(const short* src, short* dst) { engine->Convert(src, dst); }
};
constexpr const char* kNoFile = "/nonexistent/velumor-fuzz-coefficients.txt";

// Reads fuzz bytes front to back; past the end everything reads as zero.
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint32_t Take(int count) {
        std::uint32_t v = 0;
        for (int i = 0; i < count; ++i) v = v << 8 | (at_ < size_ ? data_[at_++] : 0u);
        return v;
    }
    float Fraction() { return static_cast<float>(Take(2)) / 65535.0f; }
    float AnyFloat() {
        const std::uint32_t bits = Take(4);
        float v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    short Sample() { return static_cast<short>(static_cast<std::uint16_t>(Take(2))); }
    bool Empty() const { return at_ >= size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Small coefficients mostly; now and then any float at all, NaN included.
void FillCoefficients(Bytes& bytes, float* coefficients, int count) {
    for (int k = 0; k < count; ++k) {
        const std::uint32_t kind = bytes.Take(1);
        coefficients[k] = kind < 8 ? bytes.AnyFloat() : (bytes.Fraction() - 0.5f) * 0.5f;
    }
}

template <typename Converter>
void CompareFrames(Bytes& bytes, std::vector<OnKernel<Converter>>& converters) {
    const Converter& geometry = *converters.front().converter;
    OnKernel<Converter>& reference = converters.front();
    const std::size_t size =
        static_cast<std::size_t>(std::max(geometry.InputLength, geometry.OutputLength)) + 1;
    for (int frame = 0; frame < 4 && !bytes.Empty(); ++frame) {
        std::vector<short> input(size);
        for (int i = 0; i < geometry.InputLength; ++i) input[static_cast<std::size_t>(i)] = bytes.Sample();
        std::vector<short> expected(size, 0x5A5A);
        reference.Conversion(input.data(), expected.data());
        for (std::size_t c = 1; c < converters.size(); ++c) {
            std::vector<short> actual(size, 0x5A5A);
            converters[c].Conversion(input.data(), actual.data());
            if (actual != expected) __builtin_trap();
        }
    }
}

// The scalar kernel first, then the kernel of each vector path that runs
// here and takes the geometry (upsamplers: in each layout).
template <typename Converter, typename Make>
std::vector<OnKernel<Converter>> MakeAll(Make make) {
    using Engine = typename velumor::EngineOf<Converter>::Type;
    std::vector<OnKernel<Converter>> all;
    for (const KernelPath path : velumor::kKernelPaths) {
        if constexpr (std::is_same_v<Converter, CUpSampler>) {
            for (const auto layout : {velumor::UpLayoutChoice::kSlotLanes, velumor::UpLayoutChoice::kOutputLanes}) {
                std::unique_ptr<Converter> c = make();
                std::unique_ptr<Engine> engine = Engine::OnPath(*c, path, layout);
                if (engine) all.push_back({std::move(c), std::move(engine)});
                if (path == KernelPath::kScalar) break;
            }
        } else {
            std::unique_ptr<Converter> c = make();
            std::unique_ptr<Engine> engine = Engine::OnPath(*c, path);
            if (engine) all.push_back({std::move(c), std::move(engine)});
        }
    }
    return all;
}

void FuzzDown(Bytes& bytes) {
    const float duration = 0.0005f + 0.05f * bytes.Fraction();
    const float inputRate = 4000.0f + 92000.0f * bytes.Fraction();
    const float outputRate = inputRate / (0.3f + 9.7f * bytes.Fraction());
    const int taps = static_cast<int>(bytes.Take(1));
    auto all = MakeAll<CDownSampler>([&] {
        return std::make_unique<CDownSampler>(duration, inputRate, outputRate, taps, kNoFile);
    });
    if (all.front().converter->InputLength < taps / 2) return;  // too short for its history
    std::vector<float> coefficients(static_cast<std::size_t>(taps));
    FillCoefficients(bytes, coefficients.data(), taps);
    for (auto& c : all) std::copy(coefficients.begin(), coefficients.end(), c.converter->Coefficients);
    CompareFrames(bytes, all);
}

void FuzzUp(Bytes& bytes) {
    const float duration = 0.0005f + 0.05f * bytes.Fraction();
    const float inputRate = 4000.0f + 44000.0f * bytes.Fraction();
    const float outputRate = inputRate * (1.0f + 7.0f * bytes.Fraction());
    // Factors up to 256 and filters of up to 256 x 31 + 2 taps, as the
    // fine-grid converters of designed rate pairs use.
    const int factor = 1 + static_cast<int>(bytes.Take(1));
    const int fileTaps = factor * static_cast<int>(bytes.Take(1) % 32) + static_cast<int>(bytes.Take(1) % 3);
    auto all = MakeAll<CUpSampler>([&] {
        return std::make_unique<CUpSampler>(duration, inputRate, outputRate, factor, fileTaps, kNoFile);
    });
    const CUpSampler& first = *all.front().converter;
    if (first.InputLength < first.Span - 1) return;  // too short for its history
    std::vector<float> coefficients(static_cast<std::size_t>(first.TapCount));
    FillCoefficients(bytes, coefficients.data(), first.TapCount);
    for (auto& c : all) std::copy(coefficients.begin(), coefficients.end(), c.converter->Coefficients);
    CompareFrames(bytes, all);
}

// One channel of a fine-grid plan: its arrays and an engine over them.
struct Channel {
    std::vector<float> history;
    std::vector<float> work;
    std::unique_ptr<velumor::UpEngine> engine;
};

// Channels of a plan on one kernel, the first on the scalar definition's,
// the others on the kernels of each vector path and layout, two channels
// each sharing one prototype's plan and coefficient blocks.
void FuzzFineGrid(Bytes& bytes) {
    const int factor = 1 + static_cast<int>(bytes.Take(1));
    const int outputLength = 1 + static_cast<int>(bytes.Take(1));
    const int g = 1 + static_cast<int>(bytes.Take(1) % 64);
    // Input lengths that are multiples of this put every output on the
    // grid (I L / O whole); now and then one that does not.
    const int onGrid = outputLength / std::gcd(outputLength, factor);
    int inputLength = onGrid * (1 + static_cast<int>(bytes.Take(1) % 8));
    if (bytes.Take(1) % 4 == 0) inputLength += 1 + static_cast<int>(bytes.Take(1) % 7);
    if (inputLength < g || inputLength > 4096) return;
    std::vector<float> coefficients(static_cast<std::size_t>(factor * g + 1));
    FillCoefficients(bytes, coefficients.data(), static_cast<int>(coefficients.size()));
    // 20 ms frames of exactly these lengths.
    const velumor::FineGridPlan plan(0.02f, 50.0f * static_cast<float>(inputLength),
                                     50.0f * static_cast<float>(outputLength), factor,
                                     std::move(coefficients));
    const auto workLength = static_cast<std::size_t>(velumor::UpWorkLength(plan.InputLength(), g));
    std::vector<Channel> channels;
    const auto add = [&](const velumor::UpKernel& prototype) {
        Channel c{std::vector<float>(static_cast<std::size_t>(g)), std::vector<float>(workLength), nullptr};
        c.engine = velumor::UpEngine::Sharing(plan.ViewWith(c.history.data(), c.work.data()), prototype);
        channels.push_back(std::move(c));
    };
    for (const KernelPath path : velumor::kKernelPaths) {
        for (const auto layout : {velumor::UpLayoutChoice::kSlotLanes, velumor::UpLayoutChoice::kOutputLanes}) {
            const auto prototype = velumor::UpKernelPrototypeFor(plan.ViewWith(nullptr, nullptr), path, layout);
            if (!prototype) continue;
            add(*prototype);
            if (path == KernelPath::kScalar) break;
            add(*prototype);
        }
    }
    const auto size = static_cast<std::size_t>(std::max(plan.InputLength(), plan.OutputLength())) + 1;
    for (int frame = 0; frame < 4 && !bytes.Empty(); ++frame) {
        std::vector<short> input(size);
        for (int i = 0; i < plan.InputLength(); ++i) input[static_cast<std::size_t>(i)] = bytes.Sample();
        std::vector<short> expected(size, 0x5A5A);
        channels.front().engine->Convert(input.data(), expected.data());
        for (std::size_t c = 1; c < channels.size(); ++c) {
            std::vector<short> actual(size, 0x5A5A);
            channels[c].engine->Convert(input.data(), actual.data());
            if (actual != expected) __builtin_trap();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes bytes(data, size);
    switch (bytes.Take(1) % 3) {
        case 0: FuzzDown(bytes); break;
        case 1: FuzzUp(bytes); break;
        default: FuzzFineGrid(bytes);
    }
    return 0;
}
