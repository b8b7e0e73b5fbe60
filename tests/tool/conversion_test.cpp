// Whole files through `velumor convert`: rates, lengths, channels, formats,
// and alignment, seen from the files the tool writes.
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "piped_tool.h"
#include "sound_files.h"
#include "tool_runner.h"

namespace {

// Only DesignedFile changes what the test body does: it runs `velumor design` first and adds
// `--filter`. BuiltIn and DesignedOnTheSpot are labels only; a built-in case must also put
// `--builtin` in convertArgs itself.
enum class Filter { BuiltIn, DesignedOnTheSpot, DesignedFile };

// One row of the parameterised table below. Each field is read once by the test body, and the name
// doubles as the gtest case name.
struct ConversionCase {
    const char* name;
    int inRate;
    int outRate;
    int channels;
    const char* input;   // file name; its extension sets the format
    // The libsndfile major|subtype code that WriteSound uses for the input. The output is checked
    // for 16-bit PCM whatever this is, so a 24-bit input tests the narrowing.
    int inputFormat;
    // Output file name. Its extension selects the container, and the test reads it back with
    // ReadSound.
    const char* output;
    Filter filter;
    std::vector<std::string> designArgs;   // for DesignedFile: `velumor design` options
    std::vector<std::string> convertArgs;  // extra `velumor convert` options
    const char* expectedNote;              // part of the stderr report
};

// gtest prints a failing parameter with this, so a failure shows the case name rather than a byte
// dump of the struct.
void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }

// 0.7 s plus a part of a frame, so the last frame is padded.
long InputFrames(int rate) { return rate * 7 / 10 + 37; }

// Channel c clicks mid-frame (20 ms frames), at 0.31 s + 0.1 s * c.
long ClickFrame(int rate, int channel) { return std::lround((0.31 + 0.1 * channel) * rate); }

// ToolTest supplies Path, Run and the per-test directory. The parameter interface feeds one
// ConversionCase to each run of the test below.
class ConversionTest : public ToolTest, public ::testing::WithParamInterface<ConversionCase> {};

// Builds the input, optionally designs a coefficient file, converts, and then checks the output
// file against numbers derived from the input. A click is placed in each channel, so a lost,
// swapped or shifted channel shows up as a misplaced or missing peak.
TEST_P(ConversionTest, OutputHasTheRateLengthChannelsAndAlignmentOfTheInput) {
    const ConversionCase& c = GetParam();
    // The length is InputFrames, so the last frame is only partly filled. For example, 22050 Hz
    // gives 22050*7/10+37 = 15472 frames.
    Sound in = Silence(c.inRate, c.channels, InputFrames(c.inRate));
    // The click amplitude of 24000 leaves room for filter overshoot within 16-bit range. Channel
    // ch clicks 0.1 s after channel ch-1, so no two peaks coincide.
    for (int ch = 0; ch < c.channels; ++ch) AddClick(in, ch, ClickFrame(c.inRate, ch), 24000);
    // The extension of c.input and c.inputFormat must agree: the file is written in inputFormat
    // and the tool reads it back by its own detection.
    WriteSound(Path(c.input), in, c.inputFormat);

    std::vector<std::string> args{"convert", c.input, c.output, "--rate", std::to_string(c.outRate)};
    // The design step runs before convert and writes filter.txt into the test directory. Its
    // --from/--to are the case's own rates, so the file matches the conversion that uses it.
    if (c.filter == Filter::DesignedFile) {
        std::vector<std::string> design{"design", "--from", std::to_string(c.inRate), "--to",
                                        std::to_string(c.outRate), "--out", "filter.txt"};
        // designArgs go after the rates, so a case's --taps/--factor shape the written file.
        design.insert(design.end(), c.designArgs.begin(), c.designArgs.end());
        const ToolRun designed = Run(design);
        ASSERT_EQ(designed.status, 0) << designed.err;
        args.insert(args.end(), {"--filter", "filter.txt"});
    }
    // convertArgs come last. For DesignedFile cases they repeat --taps, which the error tests show
    // `--filter` requires. They may differ from designArgs, as the FileInTheDownsampler case does
    // by leaving out --factor.
    args.insert(args.end(), c.convertArgs.begin(), c.convertArgs.end());
    const ToolRun run = Run(args);
    ASSERT_EQ(run.status, 0) << run.err;
    // The note is only searched for as a substring, so a short note like "built-in" matches any
    // built-in report.
    EXPECT_NE(run.err.find(c.expectedNote), std::string::npos) << run.err;

    const Sound out = ReadSound(Path(c.output));
    EXPECT_EQ(out.rate, c.outRate);
    EXPECT_EQ(out.channels, c.channels);
    // Only the subtype is checked. A 24-bit FLAC input must still come out as 16-bit PCM, while
    // the major format follows the output extension.
    EXPECT_EQ(out.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_16);
    const double ratio = static_cast<double>(c.outRate) / c.inRate;
    // The length must be the input length times the ratio, rounded to the nearest frame. For 22050
    // to 8000 Hz, 15472*8000/22050 = 5613.42 gives 5613 frames.
    EXPECT_EQ(out.Frames(), std::lround(static_cast<double>(in.Frames()) * ratio));

    // Finds the index of the loudest sample in each channel, starting at frame 0. Ties keep the
    // earlier index, so a silent output would leave peak at 0.
    for (int ch = 0; ch < c.channels; ++ch) {
        long peak = 0;
        for (long i = 0; i < out.Frames(); ++i) {
            if (std::abs(out.At(i, ch)) > std::abs(out.At(peak, ch))) peak = i;
        }
        // The click's position is scaled by the ratio and not rounded. For example, 48000 to 16000
        // Hz maps click frame 14880 to 4960.0, and the 0.5 tolerance then accepts only the nearest
        // output frame.
        const double expected = static_cast<double>(ClickFrame(c.inRate, ch)) * ratio;
        EXPECT_NEAR(static_cast<double>(peak), expected, 0.5) << "channel " << ch;
        // Guards against a peak found in near-silence: 2000 is well above filter ripple but well
        // below the 24000 click.
        EXPECT_GT(std::abs(out.At(peak, ch)), 2000) << "channel " << ch;
    }
}

// 16-bit PCM WAV, the input format of most rows.
const int kWav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;

// Each row becomes one test named by its name field. The lambda returns that string, so names must
// be unique valid identifiers.
INSTANTIATE_TEST_SUITE_P(
    Files, ConversionTest,
    ::testing::Values(
        ConversionCase{"Down22050To8000", 22050, 8000, 1, "in.wav", kWav16, "out.wav",
                       Filter::DesignedOnTheSpot, {}, {}, "designed filter"},
        ConversionCase{"Up8000To22050", 8000, 22050, 1, "in.wav", kWav16, "out.wav",
                       Filter::DesignedOnTheSpot, {}, {}, "designed filter"},
        ConversionCase{"Down22050To8000BuiltIn", 22050, 8000, 1, "in.wav", kWav16, "out.wav",
                       Filter::BuiltIn, {}, {"--builtin"}, "built-in 35-tap"},
        ConversionCase{"Up8000To22050BuiltIn", 8000, 22050, 1, "in.wav", kWav16, "out.wav",
                       Filter::BuiltIn, {}, {"--builtin"}, "built-in 145-tap"},
        ConversionCase{"DownThreeChannelsOnTwoThreads", 22050, 8000, 3, "in.wav", kWav16, "out.wav",
                       Filter::BuiltIn, {}, {"--builtin", "--threads", "2"}, "built-in"},
        ConversionCase{"UpStereoAiff", 8000, 22050, 2, "in.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16,
                       "out.aiff", Filter::BuiltIn, {}, {"--builtin"}, "built-in"},
        ConversionCase{"Flac24BitInFlacOut", 22050, 8000, 2, "in.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24,
                       "out.flac", Filter::DesignedOnTheSpot, {}, {}, "24 bit PCM read as 16-bit"},
        ConversionCase{"Down48000To16000Designed", 48000, 16000, 1, "in.wav", kWav16, "out.wav",
                       Filter::DesignedOnTheSpot, {}, {}, "designed filter"},
        ConversionCase{"Up16000To48000Designed", 16000, 48000, 1, "in.wav", kWav16, "out.wav",
                       Filter::DesignedOnTheSpot, {}, {}, "designed filter"},
        ConversionCase{"Down48000To16000DesignFileOnTheGrid", 48000, 16000, 2, "in.wav", kWav16,
                       "out.wav", Filter::DesignedFile, {"--taps", "101", "--factor", "1"},
                       {"--taps", "101", "--factor", "1"}, "coefficient file"},
        ConversionCase{"Down48000To16000FileInTheDownsampler", 48000, 16000, 2, "in.wav", kWav16,
                       "out.wav", Filter::DesignedFile, {"--taps", "101", "--factor", "1"},
                       {"--taps", "101"}, "coefficient file"},
        ConversionCase{"Up16000To48000DesignFile", 16000, 48000, 2, "in.wav", kWav16, "out.wav",
                       Filter::DesignedFile, {"--taps", "145", "--factor", "6"},
                       {"--taps", "145", "--factor", "6"}, "coefficient file"},
        ConversionCase{"Up44100To48000Designed", 44100, 48000, 1, "in.wav", kWav16, "out.wav",
                       Filter::DesignedOnTheSpot, {}, {}, "designed filter"},
        ConversionCase{"Down48000To44100Designed", 48000, 44100, 1, "in.wav", kWav16, "out.wav",
                       Filter::DesignedOnTheSpot, {}, {}, "designed filter"},
        ConversionCase{"Up32000To48000Designed", 32000, 48000, 1, "in.wav", kWav16, "out.wav",
                       Filter::DesignedOnTheSpot, {}, {}, "designed filter"},
        ConversionCase{"Down44100To16000Designed", 44100, 16000, 1, "in.wav", kWav16, "out.wav",
                       Filter::DesignedOnTheSpot, {}, {}, "designed"},
        ConversionCase{"Down8000To900BelowTheOldFloor", 8000, 900, 1, "in.wav", kWav16, "out.wav",
                       Filter::DesignedOnTheSpot, {}, {}, "8000 -> 900 Hz: designed"}),
    [](const auto& p) { return std::string(p.param.name); });

// A multichannel file is converted channel by channel: each output channel
// equals the mono conversion of its input channel, whatever the threads.
TEST_F(ToolTest, ChannelsConvertLikeSeparateMonoFilesOnAnyThreadCount) {
    // Two different tones, so a channel crossed over or mixed with the other would not match its
    // mono reference.
    Sound left = Tone(22050, 30000, 440.0, 8000.0);
    Sound right = Tone(22050, 30000, 1900.0, 6000.0);
    // The click goes only in the right channel, making the two channels differ in shape as well as
    // in pitch.
    AddClick(right, 0, 12345, 9000);
    Sound stereo = Silence(22050, 2, 30000);
    // Interleaves the two mono sounds: sample 2*i is the left frame i and 2*i+1 the right.
    for (long i = 0; i < 30000; ++i) {
        stereo.samples[static_cast<std::size_t>(2 * i)] = left.At(i, 0);
        stereo.samples[static_cast<std::size_t>(2 * i + 1)] = right.At(i, 0);
    }
    const int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    WriteSound(Path("left.wav"), left, format);
    WriteSound(Path("right.wav"), right, format);
    WriteSound(Path("stereo.wav"), stereo, format);
    // No --rate: a 22050 Hz input goes to the tool's default rate. The same default must apply to
    // every run here, or the frame counts below would differ.
    ASSERT_EQ(Run({"convert", "left.wav", "left8.wav", "-q"}).status, 0);
    ASSERT_EQ(Run({"convert", "right.wav", "right8.wav", "-q"}).status, 0);
    // One, two and the default thread count must all give identical bytes, so a threading bug in
    // splitting channels shows as a difference.
    ASSERT_EQ(Run({"convert", "stereo.wav", "one.wav", "-q", "--threads", "1"}).status, 0);
    ASSERT_EQ(Run({"convert", "stereo.wav", "two.wav", "-q", "--threads", "2"}).status, 0);
    ASSERT_EQ(Run({"convert", "stereo.wav", "default.wav", "-q"}).status, 0);

    const Sound l8 = ReadSound(Path("left8.wav"));
    const Sound r8 = ReadSound(Path("right8.wav"));
    for (const char* name : {"one.wav", "two.wav", "default.wav"}) {
        const Sound s8 = ReadSound(Path(name));
        // A length mismatch stops this file's comparison, because the loop below would otherwise
        // index past the shorter sound.
        ASSERT_EQ(s8.Frames(), l8.Frames()) << name;
        long differences = 0;
        for (long i = 0; i < s8.Frames(); ++i) {
            // Counts every differing sample in either channel. Exact equality is required, not a
            // tolerance.
            differences += s8.At(i, 0) != l8.At(i, 0);
            differences += s8.At(i, 1) != r8.At(i, 0);
        }
        EXPECT_EQ(differences, 0) << name;
    }
}

// --output-dir converts several files (in parallel), each as on its own.
TEST_F(ToolTest, OutputDirConvertsEveryInputAsASingleConversionWould) {
    const int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    WriteSound(Path("a.wav"), Tone(22050, 20000, 300.0, 5000.0), format);
    WriteSound(Path("b.wav"), Tone(8000, 9000, 700.0, 5000.0), format);
    WriteSound(Path("c.flac"), Tone(48000, 40000, 1000.0, 5000.0), SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    ASSERT_EQ(Run({"convert", "a.wav", "a-single.wav", "-q"}).status, 0);
    ASSERT_EQ(Run({"convert", "b.wav", "b-single.wav", "-q"}).status, 0);
    // The directory is made beforehand here; the next test covers the tool making it itself.
    std::filesystem::create_directory(Path("out"));
    // c.flac needs --rate; a and b then go to that rate too, so use two runs.
    const ToolRun run = Run({"convert", "a.wav", "b.wav", "--output-dir", "out", "--threads", "2", "-v"});
    ASSERT_EQ(run.status, 0) << run.err;
    // -v writes this report to standard output, not stderr, with the input's own rate and length.
    EXPECT_NE(run.out.find("a.wav: 22050 Hz, 20000 samples"), std::string::npos) << run.out;
    // Each batch output must hold the same samples as the single conversion of the same input.
    EXPECT_EQ(ReadSound(Path("out/a.wav")).samples, ReadSound(Path("a-single.wav")).samples);
    EXPECT_EQ(ReadSound(Path("out/b.wav")).samples, ReadSound(Path("b-single.wav")).samples);

    const ToolRun flac = Run({"convert", "c.flac", "--output-dir", "out", "--rate", "16000", "-q"});
    ASSERT_EQ(flac.status, 0) << flac.err;
    const Sound c = ReadSound(Path("out/c.flac"));
    EXPECT_EQ(c.rate, 16000);
    // 40000 frames * 16000/48000 = 13333.3, which rounds to 13333.
    EXPECT_EQ(c.Frames(), 13333);
}

// A batch goes on past an input already at the output rate: that one is
// written as it is, in the output's format, with a note; the output
// directory is made, and --type names the outputs' format and extension.
TEST_F(ToolTest, OutputDirIsMadeAndAnInputAtTheRateIsWrittenAsItIs) {
    const int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    WriteSound(Path("a.wav"), Tone(22050, 20000, 300.0, 5000.0), format);
    WriteSound(Path("b.wav"), Tone(8000, 9000, 700.0, 5000.0), format);
    // The reference for a.wav is a plain single conversion to the same .sln output type and rate.
    ASSERT_EQ(Run({"convert", "a.wav", "a-single.sln", "--rate", "8000", "-q"}).status, 0);

    // new/deeper does not exist, and neither does new, so the tool has to create both levels.
    // --type sln makes both outputs .sln files.
    const ToolRun run = Run({"convert", "a.wav", "b.wav", "--output-dir", "new/deeper", "--type", "sln",
                             "--rate", "8000"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The whole note is matched, including its trailing newline, so the exact wording is fixed.
    EXPECT_NE(run.err.find("velumor: b.wav: already at 8000 Hz; written as it is, without conversion\n"),
              std::string::npos) << run.err;
    EXPECT_NE(run.err.find("22050 -> 8000 Hz: designed filter"), std::string::npos) << run.err;
    EXPECT_EQ(FileBytes(Path("new/deeper/a.sln")), FileBytes(Path("a-single.sln")));
    // Builds the expected bytes of b.sln: each 16-bit sample, low byte first, with no header.
    // Because b.wav was already at 8000 Hz, its samples are copied unchanged.
    std::string b;
    for (const int v : ReadSound(Path("b.wav")).samples) {
        b.push_back(static_cast<char>(v & 0xff));
        b.push_back(static_cast<char>((v >> 8) & 0xff));
    }
    EXPECT_EQ(FileBytes(Path("new/deeper/b.sln")), b);
}

}  // namespace

namespace {

// Containers without 16-bit PCM: .ogg is written as Vorbis.
TEST_F(ToolTest, OggOutputIsVorbisAtTheNewRate) {
    // One second at 22050 Hz with no --rate, so the output length shows the default rate directly.
    WriteSound(Path("in.wav"), Tone(22050, 22050, 440.0, 8000.0), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const ToolRun run = Run({"convert", "in.wav", "out.ogg", "-q"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Sound out = ReadSound(Path("out.ogg"));
    // The whole format word is compared, so the container must be OGG and the codec Vorbis
    // exactly.
    EXPECT_EQ(out.format, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    EXPECT_EQ(out.rate, 8000);
    // 22050 frames at 22050 Hz converted to 8000 Hz gives 8000 frames.
    EXPECT_EQ(out.Frames(), 8000);
}

}  // namespace
