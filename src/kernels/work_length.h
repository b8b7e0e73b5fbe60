// How long a downsampler's Work is: the kernels read it, and the converter
// allocates it.
#ifndef VELUMOR_KERNELS_WORK_LENGTH_H
#define VELUMOR_KERNELS_WORK_LENGTH_H

#include <cstdint>

namespace velumor {

// Zero floats past the end of a downsampler's Work, for the whole vectors
// the kernels load.
constexpr int kWorkPadding = 32;

// Floats of the downsampler's Work before the padding: H history samples,
// the frame and a zero tail of at least H that also holds the last window
// of any geometry, Work[BaseIndex[j] .. BaseIndex[j] + TapCount].
std::int64_t DownWorkLength(int inputLength, int taps, const int* baseIndex, int outputLength);

// Floats allocated for the downsampler's Work: its length, the padding, and
// what the stripes of any vector width read past them (their last lane's
// rows run on for a whole stripe), whichever reaches furthest.
std::int64_t DownWorkCapacity(int inputLength, int taps, const int* baseIndex, int outputLength);

}  // namespace velumor

#endif
