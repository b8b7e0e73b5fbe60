#ifndef VELUMOR_TOOL_OPTION_LIMITS_H
#define VELUMOR_TOOL_OPTION_LIMITS_H

#include <velumor_limits.h>

namespace velumor_tool {

// The ranges of the tool's options are the library's own, so that the tool
// takes what the C and Python interfaces take.
constexpr int kMinRate = VELUMOR_MIN_RATE;
constexpr int kMaxRate = VELUMOR_MAX_RATE;
constexpr int kMaxChannels = VELUMOR_MAX_CHANNELS;
constexpr int kMinTaps = VELUMOR_MIN_TAPS;
constexpr int kMaxTaps = VELUMOR_MAX_TAPS;
constexpr int kMaxFactor = VELUMOR_MAX_FACTOR;
constexpr double kMaxFrameSeconds = VELUMOR_MAX_FRAME_DURATION;

}  // namespace velumor_tool

#endif
