#ifndef VELUMOR_STREAM_FILTER_PLAN_H
#define VELUMOR_STREAM_FILTER_PLAN_H

#include <velumor_stream.h>

#include "stream/frame_converter.h"

namespace velumor::stream {

// The configuration's limits (<velumor_limits.h>) as typed constants.
constexpr double kMaxFrameSeconds = VELUMOR_MAX_FRAME_DURATION;
constexpr int kMaxTaps = VELUMOR_MAX_TAPS;
constexpr int kMaxFactor = VELUMOR_MAX_FACTOR;

// Checks the configuration and picks the converters' filter and frame: the
// built-in filters, a coefficient file, or a designed filter held in memory
// for every channel to share. Throws StreamError with the status of what
// is wrong.
ConverterRecipe PlanConverters(const velumor_stream_config& config);

}  // namespace velumor::stream

#endif
