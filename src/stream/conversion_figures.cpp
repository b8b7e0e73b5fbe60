#include "stream/conversion_figures.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>

#include "stream/decimal_logarithm.h"
#include "stream/sine_cosine.h"

namespace velumor::stream {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kPassbandFraction = 0.85;  // of the lower rate's Nyquist frequency
constexpr double kFlatnessDb = 0.1;

double Sinc(double x) { return x == 0.0 ? 1.0 : SinCos(kPi * x).sine / (kPi * x); }

// Peak amplitude of a kToneDbfs tone, in 16-bit steps.
double ToneAmplitude() { return 32768.0 * std::pow(10.0, kToneDbfs / 20.0); }

// Linear interpolation on a grid of rate F is a triangle of width 2 / F:
// it weights what lies at f by sinc(f / F)^2. A tone at f leaves images at
// F - f, F + f, ... of which F - f is the largest.
double InterpolationImage(double toneHz, double gridHz) {
    const double x = toneHz / gridHz;
    const double image = SinCos(kPi * x).sine / (kPi * (1.0 - x));
    return image * image;
}

}  // namespace

ConversionBand BandFor(int inputRate, int outputRate) {
    const double lower = std::min(inputRate, outputRate);
    const double pass = kPassbandFraction * lower / 2.0;
    return {pass, lower - pass, lower / 2.0};
}

double StoreFloorAmplitude(int inputRate, int outputRate) {
    // Truncation toward zero adds a square wave of +-1/2 step in phase with
    // the tone; its third harmonic, 2 / (3 pi) steps, is the largest other
    // component. Going up, the filter is cut at the input's Nyquist
    // frequency, so its phase 0 passes input samples unchanged: every b-th
    // output (out / in = b / a in lowest terms) lies on one and is stored
    // exactly, and the square wave's fundamental, 2 / pi steps, missing
    // from those outputs, leaves sidebands of 2 / (pi b) at multiples of
    // out / b from the tone.
    const int b = outputRate / std::gcd(inputRate, outputRate);
    const double harmonic = 2.0 / (3.0 * kPi);
    const double modulation = outputRate > inputRate ? 2.0 / (kPi * b) : 0.0;
    return std::max(harmonic, modulation) / ToneAmplitude();
}

double PathComponentsAmplitude(const GridGeometry& g, int inputRate, int outputRate,
                               double passbandEdgeHz) {
    const double gridHz = static_cast<double>(g.factor) * inputRate;
    const double interpolation = g.onGrid ? 0.0 : InterpolationImage(passbandEdgeHz, gridHz);
    // A position error growing over each frame to driftSeconds modulates the
    // phase in a sawtooth; its first sidebands stand at f * drift each.
    const double drift = passbandEdgeHz * g.driftSeconds;
    // An output taken one input sample off errs by 2 sin(pi f / rate).
    const double misplaced =
        g.misplacedFraction * 2.0 * std::abs(SinCos(kPi * passbandEdgeHz / inputRate).sine);
    return interpolation + drift + misplaced + StoreFloorAmplitude(inputRate, outputRate);
}

ConversionFigures MeasureConversion(const AmplitudeResponse& response, const GridGeometry& g,
                                    int inputRate, int outputRate, double expectedLeak) {
    const ConversionBand band = BandFor(inputRate, outputRate);
    const double gridHz = static_cast<double>(g.factor) * inputRate;
    // Truncation toward zero also lowers the tone by 2 / pi steps.
    const double storeGain = 1.0 - 2.0 / kPi / ToneAmplitude();
    const auto gainDb = [&](double hz, double amplitude) {
        const double droop = g.onGrid ? 1.0 : Sinc(hz / gridHz) * Sinc(hz / gridHz);
        return 20.0 * Log10(std::max(1e-15, std::abs(amplitude) * droop));
    };
    ConversionFigures f{};
    f.passbandEdgeHz = band.passbandEdgeHz;
    f.stopbandEdgeHz = band.stopbandEdgeHz;
    // Flatness over the table's samples below the edge, then at the edge
    // itself; the edge comes down to the last sample within 0.1 dB.
    double high = 0.0;
    double low = 0.0;
    double lastFlatHz = 0.0;
    bool flat = true;
    const std::vector<double>& a = response.Samples();
    for (std::size_t k = 0; flat && k < a.size(); ++k) {
        const double hz = static_cast<double>(k) * response.BinHz();
        if (hz >= band.passbandEdgeHz) break;
        const double db = gainDb(hz, a[k]);
        flat = std::abs(db) <= kFlatnessDb;
        if (!flat) break;
        high = std::max(high, db);
        low = std::min(low, db);
        lastFlatHz = hz;
    }
    const double edgeDb = gainDb(band.passbandEdgeHz, response.At(band.passbandEdgeHz));
    if (flat && std::abs(edgeDb) <= kFlatnessDb) {
        high = std::max(high, edgeDb);
        low = std::min(low, edgeDb);
    } else {
        f.passbandEdgeHz = lastFlatHz;
    }
    low += 20.0 * Log10(storeGain);
    f.passbandDeviationDb = std::max(std::abs(high), std::abs(low));
    double leak = response.PeakIn(band.stopbandEdgeHz, gridHz / 2.0);
    if (!response.ResolvesLobes()) leak = std::max(leak, expectedLeak);
    f.worstComponentDb = Decibels(leak + PathComponentsAmplitude(g, inputRate, outputRate, f.passbandEdgeHz));
    return f;
}

double Decibels(double amplitude) { return amplitude > 1e-15 ? 20.0 * Log10(amplitude) : -300.0; }

}  // namespace velumor::stream
