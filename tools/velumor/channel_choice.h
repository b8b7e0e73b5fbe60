#ifndef VELUMOR_TOOL_CHANNEL_CHOICE_H
#define VELUMOR_TOOL_CHANNEL_CHOICE_H

#include <cstddef>
#include <string>

namespace velumor_tool {

// Which channels of the input go out (--channels): all as they are, their
// average as one channel ("mix"), or one of them, counted from 1.
struct ChannelChoice {
    enum class Kind { All, Mix, Pick };
    Kind kind = Kind::All;
    int channel = 0;  // Pick: 1 is the first channel

    // "mix" or a channel number from 1 to maxChannels; throws UsageError.
    static ChannelChoice Parse(const std::string& text, int maxChannels);

    // The output's channels for an input of inputChannels; throws UsageError
    // naming the input when it has no such channel.
    int OutputChannels(const std::string& input, int inputChannels) const;

    // Writes frames of OutputChannels() samples from frames of inputChannels
    // (All: not to be called). A mix is rounded to the nearest whole value,
    // halves away from zero.
    void Apply(const short* in, int inputChannels, std::size_t frames, short* out) const;
};

}  // namespace velumor_tool

#endif
