#ifndef VELUMOR_TOOL_CONVERT_FILE_H
#define VELUMOR_TOOL_CONVERT_FILE_H

#include <cstdint>
#include <memory>
#include <string>

#include "audio_file.h"
#include "channel_choice.h"
#include "progress.h"
#include "stream_choice.h"

namespace velumor_tool {

struct ConvertJob {
    std::string input;   // "-": standard input
    std::string output;  // "-": standard output
    int outputFormat = 0;
    int outputRate = 0;
    // The conversion; none when the input is at the output rate already,
    // and is written as it is (in the output's encoding and channels).
    const StreamRecipe* recipe = nullptr;
    ChannelChoice channels;
    int threads = 1;  // for the channels of this file
    // Standard input, opened (its header read) while the job was checked.
    std::unique_ptr<SoundReader> openInput;
};

struct ConvertResult {
    int channels;
    std::int64_t inputFrames;
    std::int64_t outputFrames;
    double seconds;  // reading, converting and writing
};

// Converts one input block by block, each block's output written as soon as
// it is converted: to a temporary file that replaces the output only when
// complete, or to standard output. The chosen channels go out, each through
// its own converter (on up to job.threads threads). Throws IoError, or
// BrokenPipe when standard output's reader has gone.
ConvertResult ConvertFile(ConvertJob& job, const RawInput& raw, bool overwrite, Progress& progress);

}  // namespace velumor_tool

#endif
