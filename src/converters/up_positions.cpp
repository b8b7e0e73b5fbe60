/*
 * Derives the upsampler's geometry: history length G, tap count, grid step, and per-output tables
 * of phase, base index and interpolation weights.
 */
#include "converters/up_positions.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>

#include "common/numeric.h"

namespace velumor {

// Integer division: factor 8 with 100 coefficients gives G 12.
int UpHistory(int factor, int fileTapCount) { return std::max(fileTapCount, 0) / factor; }

int UpTapCount(int factor, int g) {
    // L * G never exceeds N, so it fits an int; the + 1 may not.
    const std::int64_t taps = std::int64_t{factor} * g + 1;
    if (taps > std::numeric_limits<int>::max()) throw std::bad_alloc();
    return static_cast<int>(taps);
}

float UpStep(int inputLength, int factor, int outputLength) {
    if (outputLength == 0) return 0.0f;
    // The product is formed in 64 bits so that large frames do not overflow int.
    const std::int64_t grid = std::int64_t{inputLength} * factor;
    return static_cast<float>(static_cast<double>(grid) / outputLength);
}

void FillUpPositions(int inputLength, int outputLength, int factor, float step,
                     float* upperWeight, float* lowerWeight, int* phase, int* baseIndex) {
    for (int j = 0; j < outputLength; ++j) {
        const double p = j * static_cast<double>(step);
        const std::int64_t k = TruncateToInt64(p);
        // Step 2.9024944, factor 8, j 1: p 2.9024944, k 2, phase 2.
        phase[j] = static_cast<int>(k % factor);
        // With InputLength 160 and OutputLength 441, j 1 gives base 0.
        baseIndex[j] = static_cast<int>(std::int64_t{inputLength} * j / outputLength);
        // For j 1 this is 3 - 2.9024944, about 0.0975; the upper weight is then about 0.9025.
        lowerWeight[j] = static_cast<float>(static_cast<double>(k + 1) - p);
        upperWeight[j] = static_cast<float>(1.0 - static_cast<double>(lowerWeight[j]));
    }
}

}  // namespace velumor
