/*
 * Sizes a downsampler's Work as the longer of input-plus-tails and furthest window, then raises
 * that to the padding or the stripes' reach.
 */
#include "kernels/work_length.h"

#include <algorithm>

#include "kernels/layout/down_stripes.h"

namespace velumor {

std::int64_t DownWorkLength(int inputLength, int taps, const int* baseIndex, int outputLength) {
    const std::int64_t lastBase =
        outputLength > 0 ? *std::max_element(baseIndex, baseIndex + outputLength) : 0;
    // For example, inputLength 100, taps 9 and largest base 102 give max(100 + 8, 102 + 9 + 1) =
    // 112.
    return std::max(std::int64_t{inputLength} + 2 * (taps / 2), lastBase + taps + 1);
}

std::int64_t DownWorkCapacity(int inputLength, int taps, const int* baseIndex, int outputLength) {
    return std::max(DownWorkLength(inputLength, taps, baseIndex, outputLength) + kWorkPadding,
                    DownStripesWorkReach(baseIndex, outputLength, taps));
}

}  // namespace velumor
