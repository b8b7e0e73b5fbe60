// The frame classes built from coefficients in memory: the objects the file
// constructors build, with the coefficients they would have read, and no
// file. For the library's own tools, tests, benchmarks and fuzz targets.
#ifndef VELUMOR_CONVERTERS_CONVERTER_BUILDER_H
#define VELUMOR_CONVERTERS_CONVERTER_BUILDER_H

#include <memory>

#include "velumor.h"

namespace velumor {

// As CDownSampler(frameDuration, inputRate, outputRate, tapCount, file) with
// a file whose entries are coefficients[0 .. tapCount - 1].
std::unique_ptr<CDownSampler> MakeDownSampler(float frameDuration, float inputRate,
                                              float outputRate, const float* coefficients,
                                              int tapCount);

// As CUpSampler(frameDuration, inputRate, outputRate, factor, fileTapCount,
// file) with a file whose entries are coefficients[0 .. fileTapCount - 1]:
// the centre Factor * G + 1 of them are used, and a slot the file would not
// fill (fileTapCount a multiple of the factor) is 0.
std::unique_ptr<CUpSampler> MakeUpSampler(float frameDuration, float inputRate, float outputRate,
                                          int factor, const float* coefficients, int fileTapCount);

}  // namespace velumor

#endif
