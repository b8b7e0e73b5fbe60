#ifndef VELUMOR_STREAM_FILTER_PLAN_H
#define VELUMOR_STREAM_FILTER_PLAN_H

#include <velumor_stream.h>

#include "stream/frame_converter.h"

namespace velumor::stream {

// Limits of the configuration beyond those the header names.
constexpr double kMaxFrameSeconds = 10.0;
constexpr int kMaxTaps = 1000000;
constexpr int kMaxFactor = 1024;

// Checks the configuration and picks the converters' filter and frame: the
// built-in filters, a coefficient file, or a designed filter held in memory
// for every channel to share. Throws StreamError with the status of what
// is wrong.
ConverterRecipe PlanConverters(const velumor_stream_config& config);

}  // namespace velumor::stream

#endif
