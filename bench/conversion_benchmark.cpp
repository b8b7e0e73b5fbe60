// Google Benchmark of Conversion on every code path this processor runs:
// both default converters at frame lengths of 10 ms to 1 s, file filters
// (built from memory) of 35, 95 and 255 taps down, factors 3 to 256 up
// with 18 and 64 input samples a grid value, and the fine-grid converters
// of designed rate pairs. The counter x_realtime is seconds of audio
// converted per CPU second;
// mul_adds is the products the definition forms a second (2 x TapCount, or
// 2 x G, per output), the figure the multiply-add limit is compared with.
// The upsampler's geometries also run in each layout, as "layout-slot" and
// "layout-output" jobs.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "benchmark_main.h"
#include "converters/converter_builder.h"
#include "converters/engine_of.h"
#include "converters/fine_grid_converter.h"
#include "velumor.h"

namespace {

using velumor::KernelPath;
using velumor::UpLayoutChoice;

template <typename Engine>
void RunFrames(benchmark::State& state, Engine* engine, int inputLength, int outputLength,
               double seconds, double inputRate, double productsPerOutput) {
    if (engine == nullptr) {
        state.SkipWithError("path not available for this converter");
        return;
    }
    const std::vector<short> signal = bench::SpeechBandSignal(1.0, inputRate);
    const std::size_t frame = static_cast<std::size_t>(inputLength);
    std::vector<short> out(static_cast<std::size_t>(outputLength) + 1);
    std::size_t at = 0;
    for (auto _ : state) {
        if (at + frame > signal.size()) at = 0;
        engine->Convert(signal.data() + at, out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        at += frame;
    }
    state.counters["x_realtime"] =
        benchmark::Counter(seconds, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["mul_adds"] = benchmark::Counter(productsPerOutput * outputLength,
                                                    benchmark::Counter::kIsIterationInvariantRate);
    state.SetItemsProcessed(state.iterations() * outputLength);
}

void Down(benchmark::State& state, KernelPath path, float seconds, int taps) {
    std::unique_ptr<CDownSampler> converter;
    if (taps == 0) {
        converter = std::make_unique<CDownSampler>(seconds);
    } else {
        const std::vector<float> coefficients = bench::LowPass(taps, 3600.0 / 22050.0, 1.0);
        converter = velumor::MakeDownSampler(seconds, 22050.0f, 8000.0f, coefficients.data(), taps);
    }
    const auto engine = velumor::DownEngine::OnPath(*converter, path);
    RunFrames(state, engine.get(), converter->InputLength, converter->OutputLength - 1, seconds,
              22050.0, 2.0 * converter->TapCount);
}

// factor 0: the default converter; otherwise 8000 -> 22050 Hz with g input
// samples a grid value.
void Up(benchmark::State& state, KernelPath path, UpLayoutChoice layout, float seconds, int factor,
        int g) {
    std::unique_ptr<CUpSampler> converter;
    if (factor == 0) {
        converter = std::make_unique<CUpSampler>(seconds);
    } else {
        const int taps = factor * g + 1;
        const std::vector<float> coefficients = bench::LowPass(taps, 3800.0 / (8000.0 * factor), factor);
        converter = velumor::MakeUpSampler(seconds, 8000.0f, 22050.0f, factor, coefficients.data(), taps);
    }
    const auto engine = velumor::UpEngine::OnPath(*converter, path, layout);
    RunFrames(state, engine.get(), converter->InputLength, converter->OutputLength, seconds, 8000.0,
              2.0 * (converter->Span - 1));
}

using Designed = bench::DesignedGeometry;

void FineGrid(benchmark::State& state, KernelPath path, UpLayoutChoice layout, Designed d) {
    const double cutoff = 0.45 * std::min(d.inputRate, d.outputRate) / (double{d.inputRate} * d.factor);
    const auto plan = std::make_shared<velumor::FineGridPlan>(
        0.02f, d.inputRate, d.outputRate, d.factor, bench::LowPass(d.factor * d.g + 1, cutoff, d.factor));
    std::vector<float> history(static_cast<std::size_t>(plan->G()));
    std::vector<float> work(static_cast<std::size_t>(velumor::UpWorkLength(plan->InputLength(), plan->G())));
    const auto engine =
        velumor::UpEngine::OnPath(plan->ViewWith(history.data(), work.data()), path, layout);
    RunFrames(state, engine.get(), plan->InputLength(), plan->OutputLength(), 0.02, d.inputRate,
              2.0 * plan->G());
}

std::string UpGeometry(int factor, int g) {
    return "factor" + std::to_string(factor) + "g" + std::to_string(g);
}

void RegisterAll() {
    for (const KernelPath path : velumor::kKernelPaths) {
        if (!velumor::KernelPathAvailable(path)) continue;
        const std::string name = velumor::KernelPathName(path);
        const auto cheapest = UpLayoutChoice::kCheapest;
        for (const int ms : {10, 20, 100, 1000}) {
            const float seconds = static_cast<float>(ms) / 1000.0f;
            benchmark::RegisterBenchmark(("down/" + name + "/builtin35/" + std::to_string(ms) + "ms").c_str(),
                                         Down, path, seconds, 0);
            benchmark::RegisterBenchmark(("up/" + name + "/builtin8/" + std::to_string(ms) + "ms").c_str(),
                                         Up, path, cheapest, seconds, 0, 0);
        }
        for (const int taps : {35, 95, 255}) {
            benchmark::RegisterBenchmark(("down/" + name + "/file" + std::to_string(taps) + "/20ms").c_str(),
                                         Down, path, 0.02f, taps);
        }
        // Each layout on its own too, where a vector path has the choice.
        std::vector<std::pair<std::string, UpLayoutChoice>> layouts = {{"up", cheapest}};
        if (path != KernelPath::kScalar) {
            layouts.push_back({"layout-slot", UpLayoutChoice::kSlotLanes});
            layouts.push_back({"layout-output", UpLayoutChoice::kOutputLanes});
        }
        for (const auto& [job, layout] : layouts) {
            for (const int g : {18, 64}) {
                for (const int factor : {3, 6, 8, 16, 32, 64, 128, 256}) {
                    benchmark::RegisterBenchmark((job + "/" + name + "/" + UpGeometry(factor, g) + "/20ms").c_str(),
                                                 Up, path, layout, 0.02f, factor, g);
                }
            }
            for (const Designed& d : bench::kDesignedGeometries) {
                benchmark::RegisterBenchmark((job + "/" + name + "/" + d.name + "/20ms").c_str(),
                                             FineGrid, path, layout, d);
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) { return bench::RunBenchmarks(argc, argv, RegisterAll); }
