#ifndef VELUMOR_MEASURE_SPEED_H
#define VELUMOR_MEASURE_SPEED_H

#include <vector>

#include "converter.h"

namespace measure {

// Times real time of each converter on one job: `seconds` of a programme
// signal at the input rate, in 20 ms chunks, on the calling thread. The
// converter is built before the clock starts. Each pass takes every
// converter in turn, so that a slow spell of a shared machine falls on all
// alike; the first pass warms up and the median of the others counts.
std::vector<double> TimesRealTime(const std::vector<ConverterKind>& kinds, RatePair rates,
                                  double seconds, int passes);

}  // namespace measure

#endif
