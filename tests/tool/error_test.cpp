// Every error: its exit status, a stderr line naming the file or option,
// and no output file left behind (nor any temporary file).
#include <sndfile.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sound_files.h"
#include "tool_runner.h"

namespace {

// One row per error. The test runs args and checks the status, the message and that no file
// changed.
struct ErrorCase {
    const char* name;
    std::vector<std::string> args;
    // The expected exit status. In this table, 2 goes with misused commands, options and names,
    // and 1 with files that cannot be opened, created or must not be overwritten.
    int status;
    // Matched as a substring of stderr, which must also be a single line starting "velumor: ".
    const char* message;  // part of the one stderr line
};

// Makes gtest print a failing parameter by its name.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

// Each case starts from a fresh set of fixture files, so a case can refer to any of them by name.
class ErrorTest : public ToolTest, public ::testing::WithParamInterface<ErrorCase> {
protected:
    // The base set-up runs first, then every file and directory the table refers to is created.
    void SetUp() override {
        ToolTest::SetUp();
        // in.wav at 22050 Hz converts without --rate. in48.wav at 48000 Hz needs it, as the
        // RateNeeded case checks.
        WriteSound(Path("in.wav"), Tone(22050, 5000, 500.0, 5000.0), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        WriteSound(Path("in48.wav"), Tone(48000, 5000, 500.0, 5000.0), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        // A .wav name with text inside, so the extension alone cannot make it readable.
        std::ofstream(Path("text.wav")) << "not audio\n";
        // The file the OutputExists and DesignOutExists cases would clobber. Its first line is
        // checked after every case, and it doubles as a non-directory for OutputDirIsAFile.
        std::ofstream(Path("exists.wav")) << "keep me\n";
        std::filesystem::create_directory(Path("outdir"));
        // A directory with an audio extension, so --force meets an existing path that is not a
        // regular file.
        std::filesystem::create_directory(Path("dir.wav"));
        // A second name for in.wav's own data, so --force onto outdir/link.wav would overwrite the
        // input through a different path.
        std::filesystem::create_hard_link(Path("in.wav"), Path("outdir/link.wav"));
        std::filesystem::create_directory(Path("linked"));
        // linked/in.wav is the same file as in48.wav. Writing in.wav's output into linked would
        // overwrite the other input, which ForcedOutputDirHoldsAnotherInput checks.
        std::filesystem::create_hard_link(Path("in48.wav"), Path("linked/in.wav"));
        // 4000 bytes of one repeated value, with no header libsndfile recognises, for the
        // raw-input cases.
        std::ofstream(Path("headerless.raw")) << std::string(4000, '\x11');
    }
};

// Snapshots the directory listing, runs the tool, and checks that the listing is unchanged
// afterwards. No output or temporary file may remain, whatever the error.
TEST_P(ErrorTest, ReportsOneLineExitsWithItsStatusAndWritesNothing) {
    const ErrorCase& c = GetParam();
    const std::vector<std::string> before = Files();
    const ToolRun run = Run(c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    // rfind from position 0 is a prefix test: stderr must begin with "velumor: ".
    EXPECT_EQ(run.err.rfind("velumor: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // The first newline must be the last character, so stderr is exactly one line ending in a
    // newline.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line expected:\n" << run.err;
    EXPECT_EQ(Files(), before);
    std::ifstream kept(Path("exists.wav"));
    std::string line;
    std::getline(kept, line);
    EXPECT_EQ(line, "keep me");
}

// Several messages carry derived numbers. In FrameBreaksTheRatio, 0.01 s is 220 samples at 22050
// Hz and 80 at 8000 Hz, and 220/80 = 2.75 is not 22050/8000 = 2.75625. In TapsNotLGPlusOne, factor
// 8 with G even allows 8*12+1 = 97 or 8*14+1 = 113, and 101 is neither.
INSTANTIATE_TEST_SUITE_P(
    Convert, ErrorTest,
    ::testing::Values(
        ErrorCase{"MissingInput", {"convert", "missing.wav", "out.wav"}, 1, "missing.wav: cannot open"},
        ErrorCase{"InputIsNotAudio", {"convert", "text.wav", "out.wav"}, 1, "text.wav: not an audio file"},
        ErrorCase{"InputIsADirectory", {"convert", ".", "out.wav"}, 1, ".: is a directory"},
        ErrorCase{"OutputExists", {"convert", "in.wav", "exists.wav"}, 1, "exists.wav: already exists"},
        ErrorCase{"ForcedOutputIsNotARegularFile", {"convert", "in.wav", "dir.wav", "--force"}, 1,
                  "dir.wav: exists and is not a regular file"},
        ErrorCase{"OutputWithoutExtension", {"convert", "in.wav", "out"}, 2, "out: no extension"},
        ErrorCase{"OutputDirectoryMissing", {"convert", "in.wav", "no/such/dir/out.wav"}, 1,
                  "no/such/dir/out.wav: cannot create"},
        ErrorCase{"UnknownOutputFormat", {"convert", "in.wav", "out.xyz"}, 2, "out.xyz: unknown output format"},
        ErrorCase{"RateNotANumber", {"convert", "in.wav", "out.wav", "--rate", "fast"}, 2, "--rate: 'fast'"},
        ErrorCase{"RateZero", {"convert", "in.wav", "out.wav", "--rate", "0"}, 2, "--rate: 0 is out of range"},
        ErrorCase{"RateAboveTheLibrarysRange", {"convert", "in.wav", "out.wav", "--rate", "1000001"}, 2,
                  "--rate: 1000001 is out of range (1 to 1000000)"},
        ErrorCase{"RateNeeded", {"convert", "in48.wav", "out.wav"}, 2, "--rate: needed for in48.wav"},
        ErrorCase{"TapsNotANumber", {"convert", "in.wav", "out.wav", "--taps", "many"}, 2, "--taps: 'many'"},
        ErrorCase{"TapsEven", {"convert", "in.wav", "out.wav", "--taps", "100"}, 2,
                  "--taps 100: the fine grid needs L*G+1 taps with G even: an odd count"},
        ErrorCase{"TapsNotLGPlusOne",
                  {"convert", "in.wav", "up.wav", "--rate", "44100", "--taps", "101", "--factor", "8"}, 2,
                  "--taps 101: the fine grid needs L*G+1 taps with G even (factor 8: e.g. 97 or 113)"},
        ErrorCase{"TapsTooFewForADesign", {"convert", "in.wav", "out.wav", "--taps", "3"}, 2,
                  "--taps 3: too few to shape the band"},
        ErrorCase{"TapsBelowTheLibrarysLeast", {"convert", "in.wav", "out.wav", "--taps", "1"}, 2,
                  "--taps: 1 is out of range (3 to 1000000)"},
        ErrorCase{"FrameAboveTheLibrarysLongest", {"convert", "in.wav", "out.wav", "--frame", "10.5"}, 2,
                  "--frame: 10.5 s is out of range (above 0, at most 10 s)"},
        ErrorCase{"RawChannelsAboveTheLibrarysMost",
                  {"convert", "headerless.raw", "out.wav", "--raw-rate", "8000", "--raw-channels", "257"}, 2,
                  "--raw-channels: 257 is out of range (1 to 256)"},
        ErrorCase{"BuiltInWithAFilterOption", {"convert", "in.wav", "out.wav", "--builtin", "--taps", "35"}, 2,
                  "--builtin: the built-in filters take no --filter, --taps or --factor"},
        ErrorCase{"FrameZero", {"convert", "in.wav", "out.wav", "--frame", "0"}, 2, "--frame: 0 s is out of range"},
        ErrorCase{"FrameBreaksTheRatio", {"convert", "in.wav", "out.wav", "--frame", "0.01"}, 2,
                  "--frame: frames of 220 samples at 22050 Hz and 80 at 8000 Hz do not keep the rate ratio"},
        ErrorCase{"FilterFileMissing", {"convert", "in.wav", "out.wav", "--filter", "nofile.txt", "--taps", "35"}, 1,
                  "nofile.txt: cannot open coefficient file"},
        ErrorCase{"FilterWithoutTaps", {"convert", "in.wav", "out.wav", "--filter", "in.wav"}, 2,
                  "--filter: needs --taps"},
        ErrorCase{"UnknownOption", {"convert", "in.wav", "out.wav", "--speed", "2"}, 2,
                  "--speed: unknown option for 'convert'"},
        ErrorCase{"OptionWithoutValue", {"convert", "in.wav", "out.wav", "--rate"}, 2, "--rate: needs a value"},
        ErrorCase{"TooManyFiles", {"convert", "in.wav", "out.wav", "more.wav"}, 2, "expects IN and OUT"},
        ErrorCase{"OneBadInputStopsTheBatch", {"convert", "in.wav", "missing.wav", "--output-dir", "outdir"},
                  1, "missing.wav: cannot open"},
        ErrorCase{"OutputDirNamesClash", {"convert", "in.wav", "outdir/../in.wav", "--output-dir", "outdir"}, 2,
                  "another input has the same name"},
        ErrorCase{"OutputDirHoldsTheInput", {"convert", "in.wav", "--output-dir", "."}, 1,
                  "./in.wav: already exists"},
        ErrorCase{"StandardOutputWithoutType", {"convert", "in.wav", "-"}, 2,
                  "-: standard output needs --type TYPE"},
        ErrorCase{"UnknownType", {"convert", "in.wav", "-", "--type", "xyz"}, 2,
                  "--type xyz: unknown format"},
        ErrorCase{"ForcedOutputIsTheInput", {"convert", "in.wav", "in.wav", "--force", "--rate", "8000"}, 1,
                  "in.wav: is the input in.wav; an input is never overwritten"},
        ErrorCase{"ForcedOutputIsTheInputByAnotherPath",
                  {"convert", "in.wav", "outdir/../in.wav", "--force", "--rate", "8000"}, 1,
                  "outdir/../in.wav: is the input in.wav"},
        ErrorCase{"ForcedOutputIsAHardLinkToTheInput", {"convert", "in.wav", "outdir/link.wav", "-f"}, 1,
                  "outdir/link.wav: is the input in.wav"},
        ErrorCase{"ForcedOutputDirHoldsTheInput", {"convert", "in.wav", "--output-dir", ".", "-f"}, 1,
                  "./in.wav: is the input in.wav"},
        ErrorCase{"ForcedOutputDirHoldsAnotherInput",
                  {"convert", "in.wav", "in48.wav", "--output-dir", "linked", "--rate", "8000", "-f"}, 1,
                  "linked/in.wav: is the input in48.wav"},
        ErrorCase{"RawRateForAFileWithAHeader", {"convert", "in.wav", "out.wav", "--raw-rate", "8000"}, 2,
                  "--raw-rate: in.wav has a header (WAV (Microsoft), 22050 Hz)"},
        ErrorCase{"HeaderlessFileWithoutRawRate", {"convert", "headerless.raw", "out.wav"}, 1,
                  "(Format not recognised.); headerless audio needs --raw-rate HZ (with --raw-channels N "
                  "and --raw-encoding pcm16|ulaw|alaw as needed)"},
        ErrorCase{"RawEncodingWithoutRawRate", {"convert", "in.wav", "out.wav", "--raw-encoding", "ulaw"}, 2,
                  "--raw-encoding: needs --raw-rate"},
        ErrorCase{"UnknownEncoding", {"convert", "in.wav", "out.wav", "--encoding", "gsm"}, 2,
                  "--encoding: unknown encoding 'gsm' (pcm16, ulaw or alaw)"},
        ErrorCase{"EncodingTheFormatCannotHold", {"convert", "in.wav", "out.flac", "--encoding", "ulaw"}, 2,
                  "--encoding ulaw: out.flac (FLAC (Free Lossless Audio Codec)) cannot hold it"},
        ErrorCase{"EncodingAgainstAHeaderlessName", {"convert", "in.wav", "out.ul", "--encoding", "alaw"}, 2,
                  "--encoding alaw: out.ul is headerless ulaw"},
        ErrorCase{"TypeUnknownForAFile", {"convert", "in.wav", "out.wav", "--type", "xyz"}, 2,
                  "--type xyz: unknown format"},
        ErrorCase{"ChannelsNeitherMixNorANumber", {"convert", "in.wav", "out.wav", "--channels", "left"}, 2,
                  "--channels: 'left' is neither 'mix' nor a channel number (1 is the first)"},
        ErrorCase{"ChannelZero", {"convert", "in.wav", "out.wav", "--channels", "0"}, 2,
                  "--channels: 0 is out of range (1 to 256)"},
        ErrorCase{"ChannelTheInputLacks", {"convert", "in.wav", "out.wav", "--channels", "2"}, 2,
                  "--channels 2: in.wav has 1 channel (1 is the first)"},
        ErrorCase{"OutputDirIsAFile", {"convert", "in.wav", "--output-dir", "exists.wav"}, 1,
                  "exists.wav/in.wav: cannot create: Not a directory"},
        ErrorCase{"StandardInputToOutputDir", {"convert", "-", "--output-dir", "outdir"}, 2,
                  "-: standard input cannot go to --output-dir"},
        ErrorCase{"StandardInputNotAudio", {"convert", "-", "out.wav"}, 1,
                  "standard input: not audio libsndfile can read"},
        ErrorCase{"NoCommand", {}, 2, "no command given"},
        ErrorCase{"UnknownCommand", {"shrink", "in.wav"}, 2, "shrink: unknown command"},
        ErrorCase{"DesignWithoutRates", {"design", "--to", "8000"}, 2, "design: --from HZ is required"},
        ErrorCase{"DesignSameRates", {"design", "--from", "8000", "--to", "8000"}, 2, "--to 8000: same as --from"},
        ErrorCase{"DesignOutExists", {"design", "--from", "48000", "--to", "16000", "--out", "exists.wav"}, 1,
                  "exists.wav: already exists"},
        ErrorCase{"InfoMissingFile", {"info", "missing.wav"}, 1, "missing.wav: cannot open"}),
    [](const auto& p) { return std::string(p.param.name); });

// This test uses the plain fixture, so only in.wav and the old out.wav exist at the start. The
// final listing must hold exactly those two names, with no temporary file left behind.
TEST_F(ToolTest, ForceReplacesAnExistingOutputOnlyWhenComplete) {
    WriteSound(Path("in.wav"), Tone(22050, 5000, 500.0, 5000.0), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    std::ofstream(Path("out.wav")) << "old\n";
    const ToolRun run = Run({"convert", "in.wav", "out.wav", "--force"});
    ASSERT_EQ(run.status, 0) << run.err;
    // With no --rate, 5000 frames at 22050 Hz go to 8000 Hz: 5000*8000/22050 = 1814.06 rounds to
    // 1814. Reading that many frames proves the old text was replaced.
    EXPECT_EQ(ReadSound(Path("out.wav")).Frames(), 1814);
    EXPECT_EQ(Files(), (std::vector<std::string>{"in.wav", "out.wav"}));
}

// Every help form must exit 0, print usage to standard output and leave stderr empty.
TEST_F(ToolTest, HelpOnEveryCommandAndVersion) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"convert", "--help"}, {"design", "-h"}, {"info", "--help"}}) {
        const ToolRun run = Run(args);
        // args[0] labels which help form failed.
        EXPECT_EQ(run.status, 0) << args[0];
        EXPECT_EQ(run.out.rfind("Usage: velumor", 0), 0u) << run.out;
        EXPECT_EQ(run.err, "");
    }
    const ToolRun version = Run({"--version"});
    EXPECT_EQ(version.status, 0);
    // Only the "velumor " prefix is fixed, so the version text after it can change without
    // breaking this test.
    EXPECT_EQ(version.out.rfind("velumor ", 0), 0u) << version.out;
}

// 4410 frames at 44100 Hz is 0.1 s, which the report must show to three decimals. The 24-bit FLAC
// checks that the report gives the sample width as well as the container.
TEST_F(ToolTest, InfoShowsRateChannelsLengthAndFormat) {
    Sound stereo = Silence(44100, 2, 4410);
    WriteSound(Path("a.flac"), stereo, SF_FORMAT_FLAC | SF_FORMAT_PCM_24);
    const ToolRun run = Run({"info", "a.flac"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("44100 Hz"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("channels: 2"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("4410 samples (0.100 s)"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("FLAC"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("24 bit"), std::string::npos) << run.out;
}

}  // namespace
