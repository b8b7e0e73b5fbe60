// --channels: the average of the channels, or one of them (counted from 1),
// goes out as one channel, at the same rate and through a conversion.
#include <sndfile.h>

#include <string>
#include <vector>

#include "sound_files.h"
#include "tool_runner.h"

namespace {

struct ChannelCase {
    const char* name;
    int channels;
    const char* choice;  // --channels
    // The expected mono sample of one input frame.
    int (*expected)(const Sound& in, long frame);
};

void PrintTo(const ChannelCase& c, std::ostream* os) { *os << c.name; }

// Rounded to the nearest whole value, halves away from zero.
int Average(const Sound& in, long frame) {
    long sum = 0;
    for (int c = 0; c < in.channels; ++c) sum += in.At(frame, c);
    const long twice = 2 * sum;
    const long n = in.channels;
    return static_cast<int>(twice >= 0 ? (twice + n) / (2 * n) : -((-twice + n) / (2 * n)));
}

int First(const Sound& in, long frame) { return in.At(frame, 0); }
int Second(const Sound& in, long frame) { return in.At(frame, 1); }
int Third(const Sound& in, long frame) { return in.At(frame, 2); }

// Each channel its own tone; the first frames hold sums that end in halves
// and thirds of both signs, and full-scale values that must not overflow.
Sound Input(int channels) {
    const long frames = 8000 * 6 / 10 + 7;
    Sound in = Silence(8000, channels, frames);
    for (int c = 0; c < channels; ++c) {
        const Sound tone = Tone(8000, frames, 300.0 + 450.0 * c, 9000.0 / (c + 1));
        for (long i = 0; i < frames; ++i) in.samples[static_cast<std::size_t>(i * channels + c)] = tone.At(i, 0);
    }
    const std::vector<std::vector<int>> firstFrames = {
        {1, 2, 0}, {-1, -2, 0}, {3, 0, 0}, {-3, 0, 1}, {32767, 32767, 32767}, {-32768, -32768, -32768},
        {32767, -32768, 5}};
    for (std::size_t i = 0; i < firstFrames.size(); ++i) {
        for (int c = 0; c < channels; ++c) {
            in.samples[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
                firstFrames[i][static_cast<std::size_t>(c)];
        }
    }
    return in;
}

class ChannelTest : public ToolTest, public ::testing::WithParamInterface<ChannelCase> {};

TEST_P(ChannelTest, OneChannelOutAsItIsAndThroughAConversion) {
    const ChannelCase& c = GetParam();
    const Sound in = Input(c.channels);
    Sound mono = Silence(8000, 1, in.Frames());
    for (long i = 0; i < in.Frames(); ++i) mono.samples[static_cast<std::size_t>(i)] = c.expected(in, i);
    const int wav = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    WriteSound(Path("in.wav"), in, wav);
    WriteSound(Path("mono.wav"), mono, wav);

    const ToolRun same = Run({"convert", "in.wav", "same.wav", "--rate", "8000", "--channels", c.choice, "-q"});
    ASSERT_EQ(same.status, 0) << same.err;
    const Sound kept = ReadSound(Path("same.wav"));
    EXPECT_EQ(kept.channels, 1);
    EXPECT_EQ(kept.samples, mono.samples);

    const ToolRun up = Run({"convert", "in.wav", "up.wav", "--rate", "16000", "--channels", c.choice, "-q"});
    ASSERT_EQ(up.status, 0) << up.err;
    ASSERT_EQ(Run({"convert", "mono.wav", "ref.wav", "--rate", "16000", "-q"}).status, 0);
    EXPECT_EQ(ReadSound(Path("up.wav")).samples, ReadSound(Path("ref.wav")).samples);
}

INSTANTIATE_TEST_SUITE_P(Choices, ChannelTest,
                         ::testing::Values(ChannelCase{"MixOfTwo", 2, "mix", Average},
                                           ChannelCase{"MixOfThree", 3, "mix", Average},
                                           ChannelCase{"FirstOfTwo", 2, "1", First},
                                           ChannelCase{"SecondOfTwo", 2, "2", Second},
                                           ChannelCase{"ThirdOfThree", 3, "3", Third}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
