#ifndef VELUMOR_MEASURE_STREAM_CONVERTERS_H
#define VELUMOR_MEASURE_STREAM_CONVERTERS_H

#include <velumor_stream.h>

#include <string>

#include "converter.h"

namespace measure {

// Velumor end to end: a mono stream of the stream library with the given
// filter, fed chunks of the given duration. Its output is aligned with the
// input, so what it still holds when the input stops shows as held back.
ConverterKind StreamConverter(RatePair rates, velumor_filter filter);

// What the stream library designs for a pair, and what it reports the whole
// conversion achieves.
velumor_filter_design DesignOf(RatePair rates);

}  // namespace measure

#endif
