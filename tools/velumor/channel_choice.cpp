/*
 * Parses and applies the --channels choice. Parse turns "mix" or a number into a ChannelChoice.
 * OutputChannels checks a Pick against one input's channel count, and Apply then builds each
 * output frame from the matching input frame.
 */
#include "channel_choice.h"

#include "arguments.h"
#include "errors.h"

namespace velumor_tool {

ChannelChoice ChannelChoice::Parse(const std::string& text, int maxChannels) {
    ChannelChoice choice;
    if (text == "mix") {
        choice.kind = Kind::Mix;
        return choice;
    }
    // Only digits reach ParseWholeNumber, which checks the 1 to maxChannels range, so signs and
    // spaces get this message instead.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
        throw UsageError("--channels: '" + text + "' is neither 'mix' nor a channel number (1 is the first)");
    }
    choice.kind = Kind::Pick;
    choice.channel = ParseWholeNumber("--channels", text, 1, maxChannels);
    return choice;
}

int ChannelChoice::OutputChannels(const std::string& input, int inputChannels) const {
    if (kind == Kind::All) return inputChannels;
    // Checked per input, since Parse knows only the upper limit and not this file's channels.
    if (kind == Kind::Pick && channel > inputChannels) {
        throw UsageError("--channels " + std::to_string(channel) + ": " + input + " has " +
                         std::to_string(inputChannels) + " channel" + (inputChannels == 1 ? "" : "s") +
                         " (1 is the first)");
    }
    return 1;
}

void ChannelChoice::Apply(const short* in, int inputChannels, std::size_t frames, short* out) const {
    const auto n = static_cast<std::size_t>(inputChannels);
    if (kind == Kind::Pick) {
        // channel is 1-based: channel 2 of a stereo input reads in[2i + 1].
        const std::size_t c = static_cast<std::size_t>(channel - 1);
        for (std::size_t i = 0; i < frames; ++i) out[i] = in[i * n + c];
        return;
    }
    const auto count = static_cast<long>(n);
    for (std::size_t i = 0; i < frames; ++i) {
        long sum = 0;
        for (std::size_t c = 0; c < n; ++c) sum += in[i * n + c];
        // Division truncates towards zero: adding half the divisor, with the
        // sum's sign, rounds halves away from zero.
        const long half = sum < 0 ? -count : count;
        // Samples 3 and 4 sum to 7: (14 + 2) / 4 = 4. Samples -3 and -4 give (-14 - 2) / 4 = -4.
        // The sum is a long, so many channels cannot overflow it, and an average of shorts fits a
        // short.
        out[i] = static_cast<short>((2 * sum + half) / (2 * count));
    }
}

}  // namespace velumor_tool
