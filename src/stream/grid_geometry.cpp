#include "stream/grid_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace velumor::stream {
namespace {

constexpr double kPreferredFrameSeconds = 0.02;
// Frame durations tried past the first that fits, for one whose float
// value gives the exact lengths.
constexpr std::int64_t kFrameTries = 16;

// Fills in what Step does for frames of I and O samples.
GridGeometry Analyse(int factor, std::int64_t in, std::int64_t out, float seconds) {
    GridGeometry g;
    g.factor = factor;
    g.inputLength = static_cast<int>(in);
    g.outputLength = static_cast<int>(out);
    g.frameSeconds = static_cast<double>(seconds);
    const std::int64_t grid = in * factor;
    const float step = static_cast<float>(static_cast<double>(grid) / static_cast<double>(out));
    // Step * O - I * L, exact in double (a 24-bit times a 31-bit integer).
    const double error = static_cast<double>(step) * static_cast<double>(out) - static_cast<double>(grid);
    g.stepExact = error == 0.0;
    g.onGrid = grid % out == 0;
    if (g.stepExact) return g;
    const double rateHz = static_cast<double>(in) / static_cast<double>(seconds);
    // Output j sits j * error / O grid positions off, at most (O - 1) of those.
    const double worstPositions = static_cast<double>(out - 1) * std::abs(error) / static_cast<double>(out);
    g.driftSeconds = worstPositions / (static_cast<double>(factor) * rateHz);
    // Phase and input sample disagree where a multiple of L lies between
    // j * Step and the exact position I * L * j / O. For outputs on an input
    // sample (j a multiple of O / gcd) that happens whenever Step is short.
    // The others lie at least L / O positions from such a multiple, evenly
    // spread over the L positions between two: once the drift passes L / O,
    // at most the fraction drift / L of them.
    double fraction = error < 0.0 ? static_cast<double>(std::gcd(in, out) - 1) / static_cast<double>(out) : 0.0;
    if (worstPositions >= static_cast<double>(factor) / static_cast<double>(out)) {
        fraction += worstPositions / static_cast<double>(factor);
    }
    g.misplacedFraction = std::min(1.0, fraction);
    return g;
}

}  // namespace

int ConverterFrameLength(float seconds, int rate) {
    const double samples = static_cast<double>(seconds) * static_cast<double>(rate) + static_cast<double>(0.1f);
    return static_cast<int>(static_cast<std::int64_t>(samples));
}

std::optional<GridGeometry> ChooseGeometry(int inputRate, int outputRate, int factor, int g,
                                           double maxSeconds) {
    const std::int64_t common = std::gcd(inputRate, outputRate);
    const std::int64_t a = inputRate / common;
    const std::int64_t b = outputRate / common;
    // Frames are n / common seconds: n * a input samples, n * b output.
    const std::int64_t fewest = std::max<std::int64_t>(1, (g + a - 1) / a);
    // The per-output tables of a frame are built at creation: a bound on
    // their length bounds its time (1 -> 1000000 Hz would need 10 s frames
    // of 10 million outputs to hold any filter).
    const auto most = std::min(static_cast<std::int64_t>(std::floor(maxSeconds * static_cast<double>(common))),
                               std::int64_t{kMaxFrameOutputs} / b);
    const float step = static_cast<float>(static_cast<double>(a * factor) / static_cast<double>(b));
    const bool exact = static_cast<double>(step) * static_cast<double>(b) == static_cast<double>(a * factor);
    const std::int64_t preferred =
        exact ? std::max<std::int64_t>(fewest, std::llround(kPreferredFrameSeconds * static_cast<double>(common))) : fewest;
    for (std::int64_t n = preferred; n <= most && n < preferred + kFrameTries; ++n) {
        const auto seconds = static_cast<float>(static_cast<double>(n) / static_cast<double>(common));
        if (ConverterFrameLength(seconds, inputRate) != n * a ||
            ConverterFrameLength(seconds, outputRate) != n * b) {
            continue;
        }
        return Analyse(factor, n * a, n * b, seconds);
    }
    return std::nullopt;
}

}  // namespace velumor::stream
