/*
 * Measures a sample-rate converter by streaming single tones through it and examining a block of
 * its output. BandsOf sets the band that must pass and, when the rate goes down, the band of tones
 * that would fold into it. Spread places tones across each band. Analyse makes a tone long enough
 * to cover the skipped start, the analysed block and a tail, runs it through RunStream in 20 ms
 * chunks, and finds the largest spectral line in the block. For a passband tone, a least-squares
 * fit of the tone is first subtracted. MeasureEndToEnd keeps the worst line and the largest level
 * error over all the tones.
 */
#include "end_to_end.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "analysis.h"
#include "signals.h"
#include "spectrum.h"

namespace measure {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kChunkSeconds = 0.02;
constexpr int kPassbandTones = 48;
constexpr int kFoldingTones = 32;
// Output skipped at the start (filter start-up, the peers' latency) and
// left after the block (what converters still hold back).
constexpr double kSettleSeconds = 0.4;
constexpr double kTailSeconds = 0.4;

// At least 8192 samples and 0.3 s: enough cycles of the lowest tone, and
// bins narrow enough to tell lines apart.
std::size_t BlockLength(double rate) {
    std::size_t n = 8192;
    while (static_cast<double>(n) < 0.3 * rate) n *= 2;
    return n;
}

std::vector<double> Spread(double from, double to, int count) {
    std::vector<double> tones;
    // An empty or reversed range gives no tones. Going up, the fold band stays 0..0, so
    // FoldingTones returns nothing. The last tone falls exactly on `to`.
    if (to <= from) return tones;
    for (int i = 0; i < count; ++i) {
        // 0.37 Hz off the even grid keeps clear of simple fractions of the rates.
        tones.push_back(from + (to - from) * i / (count - 1) + (i + 1 < count ? 0.37 : 0.0));
    }
    return tones;
}

struct Analysed {
    double toneAmplitude = 0;
    Line largest;
};

Analysed Analyse(const ConverterKind& kind, RatePair rates, double toneHz, bool removeTone,
                 double maxHz) {
    const std::size_t chunk = ChunkSamples(kChunkSeconds, rates.input);
    const std::size_t block = BlockLength(rates.output);
    const auto settle = static_cast<std::size_t>(kSettleSeconds * rates.output);
    // For 48000 to 16000: settle is 6400, block is 8192 and the tail is 6400, so 20992 output
    // samples are needed. That calls for 62976 input samples, rounded up to whole chunks.
    const double outputNeeded = static_cast<double>(settle + block) + kTailSeconds * rates.output;
    const auto chunks = static_cast<std::size_t>(
        std::ceil(outputNeeded * rates.input / rates.output / static_cast<double>(chunk)));
    const std::vector<short> input = Tone(rates.input, toneHz, kTestAmplitude, chunks * chunk);
    const std::vector<short> output = RunStream(kind, input, kChunkSeconds);
    // Only the settle and the block must be present; the tail is a margin for output the converter
    // holds back.
    if (output.size() < settle + block) throw std::runtime_error(kind.name + " returned too little output");

    std::vector<double> rest(output.begin() + static_cast<std::ptrdiff_t>(settle),
                             output.begin() + static_cast<std::ptrdiff_t>(settle + block));
    Analysed result;
    const double outHz = Fold(toneHz, rates.output);
    if (removeTone) {
        const ToneFit fit = FitTone(output, rates.output, outHz, settle, settle + block);
        result.toneAmplitude = fit.amplitude;
        const double omega = 2 * kPi * outHz / rates.output;
        for (std::size_t i = 0; i < block; ++i) {
            const double n = static_cast<double>(settle + i);
            // n is the sample's index in the whole output, matching the range given to FitTone, so
            // the fitted phase lines up with the block.
            rest[i] -= fit.offset + fit.amplitude * std::cos(omega * n + fit.phase);
        }
    }
    result.largest = LargestLine(rest, rates.output, maxHz);
    return result;
}

}  // namespace

ToneBands BandsOf(RatePair rates) {
    ToneBands bands;
    bands.lowHz = 100;
    // For 48000 to 16000, the edge is 0.85 × 8000 = 6800 Hz and the fold band runs from 9200 to
    // 24000 Hz. A 9200 Hz tone would alias to 16000 − 9200 = 6800 Hz, exactly the edge.
    bands.edgeHz = 0.85 * std::min(rates.input, rates.output) / 2;
    if (rates.output < rates.input) {
        bands.foldFromHz = rates.output - bands.edgeHz;
        bands.foldToHz = rates.input / 2;
    }
    return bands;
}

std::vector<double> PassbandTones(const ToneBands& bands) {
    return Spread(bands.lowHz, bands.edgeHz - 1.3, kPassbandTones);
}

std::vector<double> FoldingTones(const ToneBands& bands) {
    // Short of the input's Nyquist frequency, where a tone is no tone.
    return Spread(bands.foldFromHz + 3.1, bands.foldToHz - 0.005 * bands.foldToHz, kFoldingTones);
}

ToneOutcome MeasurePassbandTone(const ConverterKind& kind, RatePair rates, double hz) {
    // A level of 0 dB means the tone passed at its input amplitude. The other lines are measured
    // up to the output's Nyquist frequency, relative to the tone as it came out.
    const Analysed a = Analyse(kind, rates, hz, true, rates.output / 2);
    ToneOutcome tone;
    tone.inputHz = hz;
    tone.levelDb = Decibels(a.toneAmplitude / kTestAmplitude);
    tone.worstDb = Decibels(a.largest.amplitude / a.toneAmplitude);
    tone.worstHz = a.largest.hz;
    return tone;
}

ToneOutcome MeasureFoldingTone(const ConverterKind& kind, RatePair rates, double hz) {
    // The tone itself should be gone, so nothing is removed. Only lines that land in 0..edge
    // count, measured against the input amplitude.
    const Analysed a = Analyse(kind, rates, hz, false, BandsOf(rates).edgeHz);
    ToneOutcome tone;
    tone.inputHz = hz;
    tone.folding = true;
    tone.worstDb = Decibels(a.largest.amplitude / kTestAmplitude);
    tone.worstHz = a.largest.hz;
    return tone;
}

EndToEnd MeasureEndToEnd(const ConverterKind& kind, RatePair rates) {
    const ToneBands bands = BandsOf(rates);
    EndToEnd result;
    // Starting at -infinity lets the first tone set the worst values. aliasDb stays at -infinity
    // when there are no folding tones.
    result.worstComponentDb = -std::numeric_limits<double>::infinity();
    result.aliasDb = -std::numeric_limits<double>::infinity();
    for (double hz : PassbandTones(bands)) {
        const ToneOutcome tone = MeasurePassbandTone(kind, rates, hz);
        result.deviationDb = std::max(result.deviationDb, std::abs(tone.levelDb));
        if (tone.worstDb > result.worstComponentDb) {
            result.worstComponentDb = tone.worstDb;
            result.worstComponentHz = tone.worstHz;
            result.worstComponentToneHz = hz;
        }
        result.tones.push_back(tone);
    }
    for (double hz : FoldingTones(bands)) {
        const ToneOutcome tone = MeasureFoldingTone(kind, rates, hz);
        if (tone.worstDb > result.aliasDb) {
            result.aliasDb = tone.worstDb;
            result.aliasHz = tone.worstHz;
            result.aliasToneHz = hz;
        }
        result.tones.push_back(tone);
    }
    return result;
}

}  // namespace measure
