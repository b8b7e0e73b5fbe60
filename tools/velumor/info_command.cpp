/*
 * Prints the rate, channel count, length and format of each input file given on the command line.
 * The three raw options are checked and collected into one RawInput before any file is opened, so
 * a bad option fails before anything is printed. Each path is then opened as a SoundReader with
 * those settings. Standard input is read to its end and its frames are counted, because its length
 * is known only there; other files report their length through Frames().
 */
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "arguments.h"
#include "audio_file.h"
#include "commands.h"
#include "encoding.h"
#include "errors.h"
#include "option_limits.h"

namespace velumor_tool {
namespace {

const char* const kHelp = R"(Usage: velumor info IN... [options]

Prints the rate, channels, length and format of audio files; '-' reads
standard input to its end.

Options:
  --raw-rate HZ      read input as headerless samples at HZ
  --raw-channels N   channels of that headerless input (default 1)
  --raw-encoding ENC pcm16 (16-bit little-endian), ulaw or alaw (default:
                     as .ul, .al or .sln name it, else pcm16)
  --help, -h         show this help
)";

// Standard input's length is known only at its end.
std::int64_t CountFrames(SoundReader& input) {
    const std::int64_t block = input.BlockFrames();
    // Holds one block of frames for all channels: 1024 frames of stereo take 2048 shorts.
    std::vector<short> samples(static_cast<std::size_t>(block * input.Channels()));
    std::int64_t frames = 0;
    while (const std::int64_t got = input.Read(samples.data(), block)) frames += got;
    return frames;
}

}  // namespace

int RunInfo(const std::vector<std::string>& args) {
    const ParsedArguments a = ParseArguments(
        "info", {{"raw-rate", true, ""}, {"raw-channels", true, ""}, {"raw-encoding", true, ""}}, args);
    if (a.Flag("help")) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (a.positional.empty()) throw UsageError("info: no input file given");
    RawInput raw;
    if (const auto rate = a.Value("raw-rate")) raw.rate = ParseWholeNumber("--raw-rate", *rate, kMinRate, kMaxRate);
    if (const auto channels = a.Value("raw-channels")) {
        // raw.rate stays 0 unless --raw-rate was given, so a zero rate here means the option has
        // no headerless input to apply to.
        if (raw.rate == 0) throw UsageError("--raw-channels: needs --raw-rate");
        raw.channels = ParseWholeNumber("--raw-channels", *channels, 1, kMaxChannels);
    }
    if (const auto encoding = a.Value("raw-encoding")) {
        if (raw.rate == 0) throw UsageError("--raw-encoding: needs --raw-rate");
        raw.encoding = ParseEncoding("--raw-encoding", *encoding);
    }
    for (const std::string& path : a.positional) {
        SoundReader file(path, raw);
        const std::int64_t frames = file.IsStandardInput() ? CountFrames(file) : file.Frames();
        // Duration is frames divided by rate: 16000 frames at 8000 Hz print as 2.000 s.
        std::printf("%s\n  rate:     %d Hz\n  channels: %d\n  length:   %lld samples (%.3f s)\n"
                    "  format:   %s\n",
                    path.c_str(), file.Rate(), file.Channels(), static_cast<long long>(frames),
                    static_cast<double>(frames) / file.Rate(), DescribeFormat(file.Format()).c_str());
    }
    return 0;
}

}  // namespace velumor_tool
