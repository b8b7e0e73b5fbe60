// Time to design a conversion, and to create a whole stream (design,
// converters, priming), which must stay within 50 ms of one core for any
// pair the interface accepts. The cases are the slowest found: the largest
// tables the design chooses (capped ratios, factors near 1024), the
// largest the caller may ask for, frames of a million outputs, and the most
// channels.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include <velumor_stream.h>

#include "stream/filter_design.h"

namespace {

struct Case {
    const char* name;
    int in, out;
    std::optional<int> taps, factor;
};

const Case kCases[] = {
    {"22050->8000", 22050, 8000, std::nullopt, std::nullopt},
    {"8000->22050", 8000, 22050, std::nullopt, std::nullopt},
    {"44100->48000", 44100, 48000, std::nullopt, std::nullopt},
    {"1000000->1", 1000000, 1, std::nullopt, std::nullopt},
    {"1000000->3", 1000000, 3, std::nullopt, std::nullopt},
    {"999983->7", 999983, 7, std::nullopt, std::nullopt},
    {"1000000->8000", 1000000, 8000, std::nullopt, std::nullopt},
    {"1000000->44100", 1000000, 44100, std::nullopt, std::nullopt},
    {"48000->480", 48000, 480, std::nullopt, std::nullopt},
    {"44100->1000000", 44100, 1000000, std::nullopt, std::nullopt},
    {"999999->1000000", 999999, 1000000, std::nullopt, std::nullopt},
    {"8000->22050/factor1024", 8000, 22050, std::nullopt, 1024},
    {"1000000->1/taps999999", 1000000, 1, 999999, std::nullopt},
    {"8000->22050/taps999937", 8000, 22050, 999937, std::nullopt},
    {"8000->22050/taps999517/factor1022", 8000, 22050, 999517, 1022},
};

void DesignTime(benchmark::State& state, const Case& c) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(velumor::stream::DesignConversion(c.in, c.out, c.taps, c.factor));
    }
}

struct StreamCase {
    const char* name;
    int in, out, channels;
};

const StreamCase kStreams[] = {
    {"22050->8000", 22050, 8000, 1},
    {"8000->22050", 8000, 22050, 1},
    {"22050->8000/256channels", 22050, 8000, 256},
    {"8000->22050/256channels", 8000, 22050, 256},
    {"48000->44100/256channels", 48000, 44100, 256},
    {"1000000->1", 1000000, 1, 1},
    {"999999->1000000", 999999, 1000000, 1},
};

void StreamCreationTime(benchmark::State& state, const StreamCase& c) {
    velumor_stream_config config;
    velumor_stream_config_init(&config, c.in, c.out, c.channels);
    for (auto _ : state) {
        velumor_stream* stream = nullptr;
        if (velumor_stream_create(&config, &stream) != VELUMOR_OK) {
            state.SkipWithError(velumor_error_message());
            break;
        }
        velumor_stream_destroy(stream);
    }
}

const bool kRegistered = [] {
    for (const Case& c : kCases) {
        benchmark::RegisterBenchmark((std::string("DesignConversion/") + c.name).c_str(), DesignTime, c)
            ->Unit(benchmark::kMillisecond);
    }
    for (const StreamCase& c : kStreams) {
        benchmark::RegisterBenchmark((std::string("velumor_stream_create/") + c.name).c_str(),
                                     StreamCreationTime, c)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
