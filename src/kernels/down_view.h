// A downsampler's geometry and arrays as its engine and kernels see them:
// a CDownSampler's members. The arrays belong to the converter and never
// move; an engine keeps the view for the converter's life.
#ifndef VELUMOR_KERNELS_DOWN_VIEW_H
#define VELUMOR_KERNELS_DOWN_VIEW_H

#include <cstdint>

namespace velumor {

struct DownView {
    int inputLength = 0;
    int outputLength = 0;
    int taps = 0;
    const float* coefficients = nullptr;  // taps
    float* history = nullptr;             // taps / 2
    float* work = nullptr;                // workCapacity, zeros past the frame
    std::int64_t workCapacity = 0;
    const int* baseIndex = nullptr;       // outputLength each
    const float* upperWeight = nullptr;
    const float* lowerWeight = nullptr;
};

}  // namespace velumor

#endif
