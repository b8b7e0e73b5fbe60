// The layout of a stream's samples: frames along the first axis, channels
// along the last, (n,) or (n, channels); a bytes-like holds interleaved
// samples. Wrong shapes get a message naming that layout, and a hint to
// transpose when the array looks channels-first.
#ifndef VELUMOR_PYTHON_STREAM_LAYOUT_H
#define VELUMOR_PYTHON_STREAM_LAYOUT_H

#include <cstddef>

#include "sample_buffers.h"

namespace velumor_python {

struct Layout {
    std::size_t frames = 0;     // samples per channel
    bool twoDimensional = false;  // the output keeps a channel axis
};

// The layout of a chunk for a stream of `channels` channels; raises
// ValueError naming `argument` when it does not fit.
Layout ChunkLayout(const SampleInput& input, int channels, const char* argument);

// The channels an array holds, 1 .. VELUMOR_MAX_CHANNELS; raises
// ValueError naming `argument` for any other shape.
int ChannelsOf(const SampleInput& input, const char* argument);

}  // namespace velumor_python

#endif
