// Google Benchmark of the G.711 codec of <velumor_stream.h>: encoding and
// decoding, both laws, over buffers of 20 ms (160 samples at 8000 Hz), 1 s
// and 60 s of speech-band audio, and encoding in place. items_per_second is
// samples (or codes) per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench_support.h"
#include "benchmark_main.h"
#include "velumor_stream.h"

namespace {

using Encoder = void (*)(const int16_t*, size_t, uint8_t*);
using Decoder = void (*)(const uint8_t*, size_t, int16_t*);

// One G.711 law: its name prefixes the benchmark names, and encode and decode are the codec's
// whole-buffer functions for that law.
struct Law {
    const char* name;
    Encoder encode;
    Decoder decode;
};

const Law kLaws[] = {{"ulaw", velumor_ulaw_encode, velumor_ulaw_decode},
                     {"alaw", velumor_alaw_encode, velumor_alaw_decode}};

std::vector<int16_t> Speech(std::size_t count) {
    const std::vector<short> signal = bench::SpeechBandSignal(static_cast<double>(count) / 8000.0, 8000.0);
    return std::vector<int16_t>(signal.begin(), signal.end());
}

void Encode(benchmark::State& state, Law law, std::size_t count) {
    const std::vector<int16_t> samples = Speech(count);
    std::vector<uint8_t> codes(count);
    for (auto _ : state) {
        law.encode(samples.data(), count, codes.data());
        benchmark::DoNotOptimize(codes.data());
        benchmark::ClobberMemory();
    }
    // An item is one sample encoded, so items_per_second is samples a second.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}

// Codes written over the samples; the samples are restored outside the timing.
void EncodeInPlace(benchmark::State& state, Law law, std::size_t count) {
    const std::vector<int16_t> samples = Speech(count);
    std::vector<int16_t> buffer = samples;
    for (auto _ : state) {
        // The output aliases the input: the codes go into the first count bytes of the int16
        // buffer.
        law.encode(buffer.data(), count, reinterpret_cast<uint8_t*>(buffer.data()));
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
        // The encoded buffer is refilled with the samples each iteration, so every timed call
        // encodes the same input; pausing keeps that copy out of the measured time.
        state.PauseTiming();
        buffer = samples;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}

void Decode(benchmark::State& state, Law law, std::size_t count) {
    const std::vector<int16_t> samples = Speech(count);
    std::vector<uint8_t> codes(count);
    // The codes are built once, before the timed loop, so only decoding is measured.
    law.encode(samples.data(), count, codes.data());
    std::vector<int16_t> decoded(count);
    for (auto _ : state) {
        law.decode(codes.data(), count, decoded.data());
        benchmark::DoNotOptimize(decoded.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}

void RegisterAll() {
    for (const Law& law : kLaws) {
        const std::string name = law.name;
        // 160, 8000 and 480000 samples are 20 ms, 1 s and 60 s at 8000 Hz.
        for (const std::size_t count : {std::size_t{160}, std::size_t{8000}, std::size_t{480000}}) {
            const std::string size = "/" + std::to_string(count);
            benchmark::RegisterBenchmark((name + "/encode" + size).c_str(), Encode, law, count);
            benchmark::RegisterBenchmark((name + "/decode" + size).c_str(), Decode, law, count);
        }
        // In-place encoding is registered at the 1 s size only.
        benchmark::RegisterBenchmark((name + "/encode_in_place/8000").c_str(), EncodeInPlace, law, std::size_t{8000});
    }
}

}  // namespace

// The names come from kLaws at run time, so registration goes through RunBenchmarks rather than
// through macros.
int main(int argc, char** argv) { return bench::RunBenchmarks(argc, argv, RegisterAll); }
