// Designing a conversion: pick the factor L and G (each candidate judged by
// closed-form estimates of the whole path), design the Kaiser-windowed
// sinc, then measure the filter once and state what the path achieves.
#include "stream/filter_design.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "stream/amplitude_response.h"
#include "stream/conversion_figures.h"
#include "stream/errors.h"
#include "stream/filter_plan.h"
#include "stream/grid_geometry.h"
#include "stream/kaiser_sinc.h"

namespace velumor::stream {
namespace {

// The filter's stopband attenuation: below the 16-bit store's floor
// (about -98 dB for a -6 dBFS tone), so that the two together stay near it.
constexpr double kTargetAttenuationDb = 100.0;
// Candidates whose estimates lie this close count as equal; the smaller
// table wins.
constexpr double kEqualRatio = 1.006;  // 0.05 dB
constexpr int kFewestChosenFactor = 2;

struct Candidate {
    int factor;
    int g;
    GridGeometry geometry;
    double estimate;  // amplitude of the worst component
};

[[noreturn]] void Refuse(const std::string& option, const std::string& why) {
    throw StreamError(VELUMOR_ERROR_DESIGN, option + ": " + why);
}

int EvenFloor(std::int64_t value) { return static_cast<int>(std::max<std::int64_t>(0, value / 2 * 2)); }

class Designer {
public:
    Designer(int inputRate, int outputRate)
        : in_(inputRate), out_(outputRate), band_(BandFor(inputRate, outputRate)),
          longestFrame_(ConverterFrameLength(static_cast<float>(kMaxFrameSeconds), inputRate)) {
        // G is the filter's length in input samples, whatever L: the
        // transition is (stop - pass) wide at the input rate.
        const double inputWidth = (band_.stopbandEdgeHz - band_.passbandEdgeHz) / in_;
        inputLength_ = KaiserLength(kTargetAttenuationDb, inputWidth);
    }

    int LongestFrame() const { return longestFrame_; }

    // G for factor L when the caller gave no taps: the fewest for the
    // target (L * G - 1 taps spanning the length in input samples), within
    // the table's and the frame's limits.
    int ChosenG(int factor) const {
        const double needed = std::ceil(inputLength_ - 1.0 + 2.0 / factor);
        const int even = EvenFloor(static_cast<std::int64_t>(std::min(needed, 1e9)) + 1);
        const int byTable = EvenFloor((kMaxChosenTaps - 1) / factor);
        return std::min({even, byTable, EvenFloor(longestFrame_)});
    }

    std::optional<Candidate> Judge(int factor, int g) const {
        if (g < 2) return std::nullopt;
        const std::optional<GridGeometry> geometry = ChooseGeometry(in_, out_, factor, g, kMaxFrameSeconds);
        if (!geometry) return std::nullopt;
        const double leak = std::pow(10.0, -Attenuation(factor, g) / 20.0);
        return Candidate{factor, g, *geometry,
                         leak + PathComponentsAmplitude(*geometry, in_, out_, band_.passbandEdgeHz)};
    }

    // The fewest taps L * G + 1 whose filter reaches the least attenuation
    // a design may have.
    int FewestTaps(int factor) const {
        int g = 2;
        while (Attenuation(factor, g) < VELUMOR_MIN_DESIGN_ATTENUATION_DB) g += 2;
        return factor * g + 1;
    }

    // Kaiser's estimate for the L * G - 1 taps between the two zero ends,
    // up to the target.
    double Attenuation(int factor, int g) const {
        const double length = static_cast<double>(factor) * g - 1.0;
        return std::min(kTargetAttenuationDb, KaiserAttenuationDb(length, Width(factor)));
    }

    ConversionDesign Design(const Candidate& c) const {
        ConversionDesign d{};
        d.factor = c.factor;
        d.g = c.g;
        d.filterRate = static_cast<double>(c.factor) * in_;
        d.cutoffHz = band_.cutoffHz;
        d.beta = KaiserBeta(Attenuation(c.factor, c.g));
        d.coefficients = FineGridSinc(c.factor, c.g, d.cutoffHz / d.filterRate, d.beta);
        d.frameSeconds = c.geometry.frameSeconds;
        const AmplitudeResponse response(d.coefficients, d.filterRate);
        // Kaiser's fit of the stopband to beta, 1 dB worse, for filters too
        // long to measure lobe by lobe.
        const double expected = std::pow(10.0, -(Attenuation(c.factor, c.g) - 1.0) / 20.0);
        const ConversionFigures f = MeasureConversion(response, c.geometry, in_, out_, expected);
        d.passbandEdgeHz = f.passbandEdgeHz;
        d.passbandDeviationDb = f.passbandDeviationDb;
        d.stopbandEdgeHz = f.stopbandEdgeHz;
        d.worstComponentDb = f.worstComponentDb;
        return d;
    }

private:
    double Width(int factor) const {
        return (band_.stopbandEdgeHz - band_.passbandEdgeHz) / (static_cast<double>(factor) * in_);
    }

    int in_;
    int out_;
    ConversionBand band_;
    int longestFrame_;
    double inputLength_;  // the filter's length in input samples for the target
};

bool Better(const Candidate& a, const Candidate& b) {
    if (a.estimate * kEqualRatio < b.estimate) return true;
    if (b.estimate * kEqualRatio < a.estimate) return false;
    return static_cast<std::int64_t>(a.factor) * a.g < static_cast<std::int64_t>(b.factor) * b.g;
}

void CheckRates(int inputRate, int outputRate) {
    if (inputRate < 1 || inputRate > VELUMOR_MAX_RATE || outputRate < 1 || outputRate > VELUMOR_MAX_RATE ||
        inputRate == outputRate) {
        throw StreamError(VELUMOR_ERROR_RATE, "rates " + std::to_string(inputRate) + " -> " +
                                                  std::to_string(outputRate) + " Hz: each must be 1 to " +
                                                  std::to_string(VELUMOR_MAX_RATE) + " Hz, and differ");
    }
}

void CheckFactor(int factor) {
    if (factor < 1 || factor > kMaxFactor) {
        Refuse("factor " + std::to_string(factor), "out of range (1 to " + std::to_string(kMaxFactor) + ")");
    }
}

// The tap count's own shape: L * G + 1 with G even and at least 2.
void CheckTaps(int taps, std::optional<int> factor, const Designer& designer) {
    const std::string option = "taps " + std::to_string(taps);
    if (taps < VELUMOR_MIN_TAPS || taps > kMaxTaps) {
        Refuse(option, "out of range (" + std::to_string(VELUMOR_MIN_TAPS) + " to " +
                           std::to_string(kMaxTaps) + ")");
    }
    if (taps % 2 == 0) Refuse(option, "the fine grid needs L*G+1 taps with G even: an odd count");
    if (factor) {
        const int l = *factor;
        if ((taps - 1) % (2 * l) != 0 || taps < 2 * l + 1) {
            const int below = std::max((taps - 1) / (2 * l), 1) * 2 * l + 1;
            Refuse(option, "the fine grid needs L*G+1 taps with G even (factor " + std::to_string(l) +
                               ": e.g. " + std::to_string(below) + " or " + std::to_string(below + 2 * l) + ")");
        }
    }
    const int g = (taps - 1) / factor.value_or(1);
    // For a tap count, Kaiser's estimate is highest with L = 1 (G longest).
    if (designer.Attenuation(factor.value_or(1), g) < VELUMOR_MIN_DESIGN_ATTENUATION_DB) {
        const int fewest = designer.FewestTaps(factor.value_or(1));
        Refuse(option, "too few to shape the band: the filter would remove under " +
                           std::to_string(static_cast<int>(VELUMOR_MIN_DESIGN_ATTENUATION_DB)) +
                           " dB (at least " + std::to_string(fewest) + " taps" +
                           (factor ? " with factor " + std::to_string(*factor) : std::string()) + ")");
    }
    if (factor && g > designer.LongestFrame()) {
        Refuse(option, "G = " + std::to_string(g) + " input samples exceeds the longest frame (" +
                           std::to_string(designer.LongestFrame()) + " samples)");
    }
}

}  // namespace

ConversionDesign DesignConversion(int inputRate, int outputRate, std::optional<int> taps,
                                  std::optional<int> factor) {
    CheckRates(inputRate, outputRate);
    if (factor) CheckFactor(*factor);
    const Designer designer(inputRate, outputRate);
    if (taps) CheckTaps(*taps, factor, designer);
    std::optional<Candidate> best;
    const auto consider = [&](int l, int g) {
        const std::optional<Candidate> c = designer.Judge(l, g);
        if (c && (!best || Better(*c, *best))) best = c;
    };
    if (factor) {
        consider(*factor, taps ? (*taps - 1) / *factor : designer.ChosenG(*factor));
    } else {
        // From 2 when choosing: with L = 1 CUpSampler reads a file of
        // N = G + 1 taps as G = N / L = N, one more than the table holds
        // (the stream mends that, other readers of the file may not). A
        // given tap count that no larger factor fits may still take 1.
        for (int l = taps ? 1 : kFewestChosenFactor; l <= kMaxFactor; ++l) {
            if (!taps) {
                consider(l, designer.ChosenG(l));
            } else if ((*taps - 1) % (2 * l) == 0) {
                consider(l, (*taps - 1) / l);
            }
        }
    }
    if (!best) {
        const std::string option = taps     ? "taps " + std::to_string(*taps)
                                   : factor ? "factor " + std::to_string(*factor)
                                            : "rates " + std::to_string(inputRate) + " -> " + std::to_string(outputRate);
        Refuse(option, "no frame of at most " + std::to_string(static_cast<int>(kMaxFrameSeconds)) +
                           " s and " + std::to_string(kMaxFrameOutputs) + " output samples holds G input samples at " +
                           std::to_string(inputRate) + " Hz");
    }
    return designer.Design(*best);
}

}  // namespace velumor::stream
