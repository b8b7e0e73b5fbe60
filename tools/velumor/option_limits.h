#ifndef VELUMOR_TOOL_OPTION_LIMITS_H
#define VELUMOR_TOOL_OPTION_LIMITS_H

#include <velumor_stream.h>

namespace velumor_tool {

// The ranges of the tool's options: the stream library's own, so that the
// tool takes what the library takes.
constexpr int kMinRate = 1;
constexpr int kMaxRate = VELUMOR_MAX_RATE;
constexpr int kMaxChannels = VELUMOR_MAX_CHANNELS;
constexpr int kMaxTaps = 1000000;
constexpr int kMaxFactor = 1024;
constexpr double kMaxFrameSeconds = 10.0;

}  // namespace velumor_tool

#endif
