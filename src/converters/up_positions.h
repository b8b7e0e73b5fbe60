// The upsampler's geometry from its frame lengths and factor, shared by
// CUpSampler and the converters the library builds from coefficients in
// memory, so that both run exactly the same positions.
#ifndef VELUMOR_CONVERTERS_UP_POSITIONS_H
#define VELUMOR_CONVERTERS_UP_POSITIONS_H

#include "kernels/up_view.h"

namespace velumor {

// G = N / L for N coefficients (a negative N counts as 0) and factor L >= 1.
int UpHistory(int factor, int fileTapCount);

// L * G + 1; throws std::bad_alloc where that passes INT_MAX (a table that
// long could not be indexed).
int UpTapCount(int factor, int g);

// Grid positions per output: InputLength * L / OutputLength, rounded to a
// float (0 when OutputLength is 0).
float UpStep(int inputLength, int factor, int outputLength);

// Fills the per-output tables. BaseIndex (from the frame lengths) and Phase
// (from Step) are computed independently.
void FillUpPositions(int inputLength, int outputLength, int factor, float step,
                     float* upperWeight, float* lowerWeight, int* phase, int* baseIndex);

}  // namespace velumor

#endif
