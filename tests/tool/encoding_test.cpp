// Telephony output: mu-law and A-law in WAV, AU and headerless files, on
// files and pipes. The codes written are the stream library's G.711 codes
// of the 16-bit conversion, and they read back through libsndfile and sox
// as the library's decoded samples.
#include <sndfile.h>
#include <velumor_stream.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "piped_tool.h"
#include "sound_files.h"
#include "tool_runner.h"

namespace {

using Codes = std::vector<std::uint8_t>;

enum class Law { Mu, A };

Codes Encode(Law law, const std::vector<short>& samples) {
    Codes codes(samples.size());
    if (law == Law::Mu) velumor_ulaw_encode(samples.data(), samples.size(), codes.data());
    if (law == Law::A) velumor_alaw_encode(samples.data(), samples.size(), codes.data());
    return codes;
}

std::vector<short> Decode(Law law, const Codes& codes) {
    std::vector<short> samples(codes.size());
    if (law == Law::Mu) velumor_ulaw_decode(codes.data(), codes.size(), samples.data());
    if (law == Law::A) velumor_alaw_decode(codes.data(), codes.size(), samples.data());
    return samples;
}

std::vector<short> LittleEndianSamples(const std::string& bytes) {
    std::vector<short> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const auto lo = static_cast<unsigned char>(bytes[2 * i]);
        const auto hi = static_cast<unsigned char>(bytes[2 * i + 1]);
        samples[i] = static_cast<short>(lo | (hi << 8));
    }
    return samples;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

bool HaveSox() { return std::system("command -v sox >/dev/null 2>&1") == 0; }

// Loud and quiet passages, so that the codes run through every segment.
Sound Speechlike(int rate, int channels) {
    const long frames = rate * 6 / 10 + 17;
    Sound sound = Silence(rate, channels, frames);
    const Sound loud = Tone(rate, frames, 440.0, 30000.0);
    const Sound quiet = Tone(rate, frames, 1300.0, 40.0);
    for (long i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            const Sound& part = (i / 1500 + c) % 2 == 0 ? loud : quiet;
            sound.samples[static_cast<std::size_t>(i * channels + c)] = part.At(i, 0);
        }
    }
    return sound;
}

struct EncodingCase {
    const char* name;
    Law law;
    int channels;
    std::vector<std::string> output;  // OUT and the options naming its format
    bool pipe;                         // OUT is "-", standard input and output are pipes
    int headerFormat;                  // libsndfile's major format; 0 for headerless codes
};

void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.name; }

class EncodingTest : public ToolTest, public ::testing::WithParamInterface<EncodingCase> {
protected:
    // Converts 24000 Hz input to 8000 Hz as the case asks; returns the path
    // of the file holding the result, and sets `expected` to the library's
    // codes of the 16-bit conversion.
    std::string Convert(Codes& expected) {
        const EncodingCase& c = GetParam();
        WriteSound(Path("in.wav"), Speechlike(24000, c.channels), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        const ToolRun reference = Run({"convert", "in.wav", "ref.sln", "--rate", "8000", "-q"});
        EXPECT_EQ(reference.status, 0) << reference.err;
        expected = Encode(c.law, LittleEndianSamples(FileBytes(Path("ref.sln"))));

        std::vector<std::string> args{"convert", c.pipe ? "-" : "in.wav"};
        args.insert(args.end(), c.output.begin(), c.output.end());
        args.insert(args.end(), {"--rate", "8000", "-q"});
        if (!c.pipe) {
            const ToolRun run = Run(args);
            EXPECT_EQ(run.status, 0) << run.err;
            return Path(c.output[0]);
        }
        const PipedRun run = RunPiped(args, Path("."), FileBytes(Path("in.wav")));
        EXPECT_EQ(run.status, 0) << run.err;
        WriteBytes(Path("piped.out"), run.out);
        return Path("piped.out");
    }
};

// The codes in the file, read as bytes: through libsndfile's raw reading
// when the file has a header (which must say what the codes are).
Codes CodesIn(const std::string& path, const EncodingCase& c) {
    if (c.headerFormat == 0) {
        const std::string bytes = FileBytes(path);
        return Codes(bytes.begin(), bytes.end());
    }
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        ADD_FAILURE() << path << ": " << sf_strerror(nullptr);
        return {};
    }
    EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, c.headerFormat);
    EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, c.law == Law::Mu ? SF_FORMAT_ULAW : SF_FORMAT_ALAW);
    EXPECT_EQ(info.samplerate, 8000);
    EXPECT_EQ(info.channels, c.channels);
    Codes codes(1 << 20);
    codes.resize(static_cast<std::size_t>(sf_read_raw(file, codes.data(), static_cast<sf_count_t>(codes.size()))));
    sf_close(file);
    return codes;
}

TEST_P(EncodingTest, WritesTheLibrarysCodesOfTheConversion) {
    const EncodingCase& c = GetParam();
    Codes expected;
    const std::string path = Convert(expected);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(CodesIn(path, c), expected);
    if (c.headerFormat != 0) {
        // libsndfile's decoder gives the library's decoded samples.
        const std::vector<short> decoded = Decode(c.law, expected);
        EXPECT_EQ(ReadSound(path).samples, std::vector<int>(decoded.begin(), decoded.end()));
    }
}

TEST_P(EncodingTest, SoxDecodesTheLibrarysSamples) {
    if (!HaveSox()) GTEST_SKIP() << "sox is not installed (Debian package sox)";
    const EncodingCase& c = GetParam();
    Codes expected;
    const std::string path = Convert(expected);
    // Headerless codes need their type, rate and channels named.
    std::string how;
    if (c.headerFormat == 0) {
        how = std::string("-t ") + (c.law == Law::Mu ? "ul" : "al") + " -r 8000 -c " +
              std::to_string(c.channels) + " ";
    }
    const std::string decoded = Path("sox.raw");
    const std::string command =
        "sox -V1 " + how + "'" + path + "' -t raw -e signed-integer -b 16 -L '" + decoded + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_EQ(LittleEndianSamples(FileBytes(decoded)), Decode(c.law, expected));
}

INSTANTIATE_TEST_SUITE_P(
    Telephony, EncodingTest,
    ::testing::Values(
        EncodingCase{"WavMuLawFile", Law::Mu, 1, {"out.wav", "--encoding", "ulaw"}, false, SF_FORMAT_WAV},
        EncodingCase{"WavALawFileStereo", Law::A, 2, {"out.wav", "--encoding", "alaw"}, false, SF_FORMAT_WAV},
        EncodingCase{"AuMuLawFile", Law::Mu, 1, {"out.au", "--encoding", "ulaw"}, false, SF_FORMAT_AU},
        EncodingCase{"AuMuLawPipe", Law::Mu, 1, {"-", "--type", "au", "--encoding", "ulaw"}, true, SF_FORMAT_AU},
        EncodingCase{"AuALawPipeStereo", Law::A, 2, {"-", "--type", "au", "--encoding", "alaw"}, true,
                     SF_FORMAT_AU},
        EncodingCase{"UlFile", Law::Mu, 1, {"out.ul"}, false, 0},
        EncodingCase{"AlFile", Law::A, 1, {"out.al"}, false, 0},
        EncodingCase{"UlPipe", Law::Mu, 1, {"-", "--type", "ul"}, true, 0},
        EncodingCase{"AlPipeStereo", Law::A, 2, {"-", "--type", "al"}, true, 0},
        EncodingCase{"RawALawFile", Law::A, 1, {"out.raw", "--encoding", "alaw"}, false, 0},
        EncodingCase{"TypeOverridesTheExtension", Law::Mu, 1, {"out.wav", "--type", "ul"}, false, 0}),
    [](const auto& p) { return std::string(p.param.name); });

struct RawInputCase {
    const char* name;
    Law law;
    const char* input;                // a file name, or "-" for standard input
    std::vector<std::string> options;  // telling the tool what the input holds
};

void PrintTo(const RawInputCase& c, std::ostream* os) { *os << c.name; }

class RawInputTest : public ToolTest, public ::testing::WithParamInterface<RawInputCase> {};

// Headerless codes in, as named by --raw-encoding or the file's extension,
// convert as their decoded samples in a WAV file do.
TEST_P(RawInputTest, ConvertsAsTheDecodedSamples) {
    const RawInputCase& c = GetParam();
    const Sound tone = Speechlike(8000, 1);
    std::vector<short> samples(tone.samples.begin(), tone.samples.end());
    const Codes codes = Encode(c.law, samples);
    const std::vector<short> decoded = Decode(c.law, codes);
    WriteSound(Path("decoded.wav"), Sound{8000, 1, 0, std::vector<int>(decoded.begin(), decoded.end())},
               SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    const ToolRun reference = Run({"convert", "decoded.wav", "ref.wav", "--rate", "16000", "-q"});
    ASSERT_EQ(reference.status, 0) << reference.err;

    const std::string bytes(codes.begin(), codes.end());
    std::vector<std::string> args{"convert", c.input, "out.wav", "--raw-rate", "8000", "--rate", "16000", "-q"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    if (std::string(c.input) == "-") {
        const PipedRun run = RunPiped(args, Path("."), bytes);
        ASSERT_EQ(run.status, 0) << run.err;
    } else {
        WriteBytes(Path(c.input), bytes);
        const ToolRun run = Run(args);
        ASSERT_EQ(run.status, 0) << run.err;
    }
    EXPECT_EQ(ReadSound(Path("out.wav")).samples, ReadSound(Path("ref.wav")).samples);
}

INSTANTIATE_TEST_SUITE_P(
    Telephony, RawInputTest,
    ::testing::Values(RawInputCase{"UlByItsName", Law::Mu, "in.ul", {}},
                      RawInputCase{"AlByItsName", Law::A, "in.al", {}},
                      RawInputCase{"RawFileNamedALaw", Law::A, "in.raw", {"--raw-encoding", "alaw"}},
                      RawInputCase{"StandardInputNamedMuLaw", Law::Mu, "-", {"--raw-encoding", "ulaw"}},
                      RawInputCase{"StandardInputNamedALaw", Law::A, "-", {"--raw-encoding", "alaw"}}),
    [](const auto& p) { return std::string(p.param.name); });

// .sln is headerless 16-bit little-endian PCM both ways: out and back in.
TEST_F(ToolTest, SlnIsHeaderlessLittleEndianPcm) {
    WriteSound(Path("in.wav"), Speechlike(24000, 1), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    ASSERT_EQ(Run({"convert", "in.wav", "out.wav", "--rate", "8000", "-q"}).status, 0);
    ASSERT_EQ(Run({"convert", "in.wav", "out.sln", "--rate", "8000", "-q"}).status, 0);
    const Sound wav = ReadSound(Path("out.wav"));
    const std::vector<short> sln = LittleEndianSamples(FileBytes(Path("out.sln")));
    EXPECT_EQ(std::vector<int>(sln.begin(), sln.end()), wav.samples);

    const ToolRun back = Run({"convert", "out.sln", "back.wav", "--raw-rate", "8000", "--rate", "8000", "-q"});
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(ReadSound(Path("back.wav")).samples, wav.samples);
}

}  // namespace
