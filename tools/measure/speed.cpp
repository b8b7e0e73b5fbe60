/*
 * Measures converter speed as seconds of audio per CPU second of the calling thread. TimesRealTime
 * builds one programme signal of whole 20 ms chunks. For each pass it times a freshly built
 * converter for each kind, keeping the kinds in step. It drops the first pass and divides the
 * audio length by the median of the remaining passes.
 */
#include "speed.h"

#include <time.h>

#include <algorithm>
#include <memory>

#include "signals.h"

namespace measure {
namespace {

constexpr double kChunkSeconds = 0.02;

double CpuSeconds() {
    timespec t{};
    // Thread CPU time, so time spent waiting or in other threads is not counted.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    // Takes the upper middle for even counts: with four values it takes the third smallest.
    return values[values.size() / 2];
}

double TimePass(const ConverterKind& kind, const std::vector<short>& signal) {
    const std::unique_ptr<Converter> converter = kind.make(kChunkSeconds);
    const std::size_t chunk = converter->ChunkLength();
    std::vector<short> output;
    output.reserve(4 * chunk + 4096);
    const double start = CpuSeconds();
    // Only whole chunks are fed; the signal holds a whole number of them.
    for (std::size_t at = 0; at + chunk <= signal.size(); at += chunk) {
        converter->Process(signal.data() + at, output);
        output.clear();
    }
    return CpuSeconds() - start;
}

}  // namespace

std::vector<double> TimesRealTime(const std::vector<ConverterKind>& kinds, RatePair rates,
                                  double seconds, int passes) {
    const std::size_t chunk = ChunkSamples(kChunkSeconds, rates.input);
    // Truncates, so 10.01 s gives 500 chunks of 20 ms, and audioSeconds counts only those.
    const auto chunks = static_cast<std::size_t>(seconds / kChunkSeconds);
    const std::vector<short> signal = Programme(rates.input, chunks * chunk);
    const double audioSeconds = static_cast<double>(chunks * chunk) / rates.input;
    std::vector<std::vector<double>> times(kinds.size());
    // Runs passes + 1 rounds. Round 0 warms up and is discarded.
    for (int pass = 0; pass <= passes; ++pass) {
        for (std::size_t k = 0; k < kinds.size(); ++k) {
            const double elapsed = TimePass(kinds[k], signal);
            if (pass > 0) times[k].push_back(elapsed);
        }
    }
    std::vector<double> speeds;
    for (const std::vector<double>& t : times) speeds.push_back(audioSeconds / Median(t));
    return speeds;
}

}  // namespace measure
