// An upsampler's geometry and arrays as its engine and kernels see them: a
// CUpSampler's members, or those of a converter the library builds from
// coefficients in memory. The arrays belong to the converter and never move;
// an engine keeps the view for the converter's life.
#ifndef VELUMOR_KERNELS_UP_VIEW_H
#define VELUMOR_KERNELS_UP_VIEW_H

#include <cstdint>

namespace velumor {

struct UpView {
    int inputLength = 0;
    int outputLength = 0;
    int factor = 1;  // L
    int g = 0;       // input samples per grid value: Span - 1
    const float* coefficients = nullptr;  // L * G + 1
    float* history = nullptr;             // G
    float* work = nullptr;                // UpWorkLength(inputLength, g)
    const float* upperWeight = nullptr;   // outputLength each
    const float* lowerWeight = nullptr;
    const int* phase = nullptr;
    const int* baseIndex = nullptr;
    // True where nothing can write the coefficients after construction (a
    // converter built from coefficients in memory keeps them private); a
    // CUpSampler's are public, and a layout that copies them checks them on
    // every frame.
    bool coefficientsFixed = false;
};

// Floats of an upsampler's Work: G history samples and the frame; an empty
// frame still gets the one zero slot its windows reach.
inline std::int64_t UpWorkLength(int inputLength, int g) {
    return std::int64_t{inputLength > 1 ? inputLength : 1} + g;
}

}  // namespace velumor

#endif
