// Google Benchmark of the work a telephony sender does per 20 ms packet:
// one 20 ms chunk of speech through a stream to 8000 Hz, then its output
// coded as G.711 mu-law; and what a barge-in costs, a reset beside
// destroying and creating the stream. Each packet iteration takes the next
// chunk of 10 s of speech, so the stream's frames fall as they do live;
// x_real_time is seconds of speech per second of work.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench_support.h"
#include "benchmark_main.h"
#include "velumor_stream.h"

namespace {

struct Source {
    const char* name;  // as benchmark names take it
    int rate;
    velumor_filter filter;
    int frames_per_packet;  // 1: 20 ms frames and chunks; 2: 10 ms, so packets leave 10 ms sooner
};

// Realtime speech services (24000 Hz, also in 10 ms frames), local speech
// synthesis (22050 Hz, designed and built-in), wideband (16000 Hz) and
// studio audio (48000 Hz).
const Source kSources[] = {{"24000to8000", 24000, VELUMOR_FILTER_DESIGNED, 1},
                           {"24000to8000_10ms_frames", 24000, VELUMOR_FILTER_DESIGNED, 2},
                           {"22050to8000", 22050, VELUMOR_FILTER_DESIGNED, 1},
                           {"22050to8000_builtin", 22050, VELUMOR_FILTER_BUILTIN, 1},
                           {"16000to8000", 16000, VELUMOR_FILTER_DESIGNED, 1},
                           {"48000to8000", 48000, VELUMOR_FILTER_DESIGNED, 1}};

constexpr double kPacketSeconds = 0.02;

velumor_stream* CreateStream(const Source& source) {
    velumor_stream_config config;
    velumor_stream_config_init(&config, source.rate, 8000, 1);
    config.filter = source.filter;
    config.frame_duration = kPacketSeconds / source.frames_per_packet;
    velumor_stream* stream = nullptr;
    return velumor_stream_create(&config, &stream) == VELUMOR_OK ? stream : nullptr;
}

std::vector<int16_t> Speech(int rate) {
    const std::vector<short> signal = bench::SpeechBandSignal(10.0, rate);
    return std::vector<int16_t>(signal.begin(), signal.end());
}

void Packet(benchmark::State& state, Source source) {
    velumor_stream* stream = CreateStream(source);
    if (stream == nullptr) {
        state.SkipWithError(velumor_error_message());
        return;
    }
    const std::vector<int16_t> speech = Speech(source.rate);
    const std::size_t chunk = static_cast<std::size_t>(source.rate / 50 / source.frames_per_packet);
    std::vector<int16_t> line(velumor_stream_max_output(stream, chunk));
    std::vector<uint8_t> codes(line.size());
    std::size_t position = 0;
    for (auto _ : state) {
        for (int frame = 0; frame < source.frames_per_packet; ++frame) {
            if (position + chunk > speech.size()) {  // the speech starts over on the same stream
                position = 0;
            }
            std::size_t got = 0;
            velumor_stream_process(stream, speech.data() + position, chunk, line.data(), line.size(), &got);
            velumor_ulaw_encode(line.data(), got, codes.data());
            benchmark::DoNotOptimize(codes.data());
            benchmark::ClobberMemory();
            position += chunk;
        }
    }
    state.counters["x_real_time"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kPacketSeconds, benchmark::Counter::kIsRate);
    velumor_stream_destroy(stream);
}

// A barge-in: the stream is reset after some speech. A reset does the same
// work whatever the stream holds, so resets are timed back to back, without
// the timer pauses that would outweigh them.
void Reset(benchmark::State& state, Source source) {
    velumor_stream* stream = CreateStream(source);
    if (stream == nullptr) {
        state.SkipWithError(velumor_error_message());
        return;
    }
    const std::vector<int16_t> speech = Speech(source.rate);
    const std::size_t chunk = static_cast<std::size_t>(source.rate / 50);
    std::vector<int16_t> line(velumor_stream_max_output(stream, 3 * chunk));
    std::size_t got = 0;
    velumor_stream_process(stream, speech.data(), 3 * chunk, line.data(), line.size(), &got);
    for (auto _ : state) {
        velumor_stream_reset(stream);
        benchmark::ClobberMemory();
    }
    velumor_stream_destroy(stream);
}

// The other way to start anew: a new stream, which designs its filter again.
void Recreate(benchmark::State& state, Source source) {
    for (auto _ : state) {
        velumor_stream* stream = CreateStream(source);
        benchmark::DoNotOptimize(stream);
        velumor_stream_destroy(stream);
    }
}

void RegisterAll() {
    for (const Source& source : kSources) {
        const std::string name = source.name;
        benchmark::RegisterBenchmark(("packet/" + name).c_str(), Packet, source);
        benchmark::RegisterBenchmark(("barge_in_reset/" + name).c_str(), Reset, source);
        benchmark::RegisterBenchmark(("barge_in_recreate/" + name).c_str(), Recreate, source)
            ->Unit(benchmark::kMicrosecond);
    }
}

}  // namespace

int main(int argc, char** argv) { return bench::RunBenchmarks(argc, argv, RegisterAll); }
