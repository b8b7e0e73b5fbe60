// The telephony example, run unpaced: it must send packets of exactly 160
// mu-law bytes, as many as the exact output length needs, holding the codes
// of what the stream library gives for the whole speech in one call: the
// first half of the packets of the utterance cut off by the barge-in, then
// every packet of the second utterance, which starts on a reset stream.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "velumor_stream.h"

namespace {

constexpr int kSpeechRate = 24000;
// At 8000 Hz a packet of 160 mu-law bytes holds 20 ms.
constexpr std::size_t kPacket = 160;
constexpr double kPi = 3.14159265358979323846;

using Samples = std::vector<int16_t>;

// A file removed when the test ends.
class ScratchFile {
public:
    // The process id in the name keeps concurrent test runs from sharing a file.
    explicit ScratchFile(const std::string& name)
        : path_((std::filesystem::temp_directory_path() /
                 ("velumor-telephony-" + std::to_string(::getpid()) + "-" + name))
                    .string()) {}
    // The result of std::remove is not checked, so a file that was never written causes no error.
    ~ScratchFile() { std::remove(path_.c_str()); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

Samples SpeechLike(std::size_t count) {
    Samples samples(count);
    // A fixed seed makes the noise, and therefore the speech, the same on every run.
    std::uint32_t noise = 12345;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSpeechRate;
        noise = noise * 1664525u + 1013904223u;
        // A 4 Hz envelope between 0.1 and 1 scales three tones whose peaks add up to 17000. Noise
        // >> 20 spans 0 to 4095, so the added noise spans -2048 to 2047. The peak of 19047
        // therefore fits in int16.
        const double x = (0.55 + 0.45 * std::sin(2 * kPi * 4 * t)) *
                             (9000 * std::sin(2 * kPi * 220 * t) + 5000 * std::sin(2 * kPi * 1220 * t) +
                              3000 * std::sin(2 * kPi * 5100 * t)) +
                         static_cast<double>(noise >> 20) - 2048;
        samples[i] = static_cast<int16_t>(std::lround(x));
    }
    return samples;
}

void WriteWav(const std::string& path, const Samples& samples, int rate) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    // ASSERT in a void function only returns from it, so the caller goes on without the file.
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(sf_writef_short(file, samples.data(), static_cast<sf_count_t>(samples.size())),
              static_cast<sf_count_t>(samples.size()));
    sf_close(file);
}

Samples ReadWav(const std::string& path, int* rate) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    // On failure the result is empty and *rate is left as it was.
    if (file == nullptr) return {};
    Samples samples(static_cast<std::size_t>(info.frames));
    sf_readf_short(file, samples.data(), info.frames);
    sf_close(file);
    *rate = info.samplerate;
    return samples;
}

// What a new stream gives for the whole input in one call, and its finish.
Samples ConvertWhole(const Samples& input, int from, int to) {
    velumor_stream_config config;
    velumor_stream_config_init(&config, from, to, 1);
    velumor_stream* stream = nullptr;
    if (velumor_stream_create(&config, &stream) != VELUMOR_OK) return {};
    // Room for the whole input plus whatever finish can flush. The vector is trimmed afterwards to
    // what process and finish actually wrote.
    Samples output(velumor_stream_max_output(stream, input.size()) + velumor_stream_max_output(stream, 0));
    std::size_t got = 0;
    std::size_t tail = 0;
    velumor_stream_process(stream, input.data(), input.size(), output.data(), output.size(), &got);
    velumor_stream_finish(stream, output.data() + got, output.size() - got, &tail);
    velumor_stream_destroy(stream);
    output.resize(got + tail);
    return output;
}

std::vector<std::uint8_t> Ulaw(const Samples& samples, std::size_t count) {
    std::vector<std::uint8_t> codes(count);
    velumor_ulaw_encode(samples.data(), count, codes.data());
    return codes;
}

struct ExampleRun {
    // Stays -1 unless popen succeeds and the example exits normally.
    int status = -1;
    std::vector<std::uint8_t> packets;
};

ExampleRun RunExample(const std::string& speech) {
    // The paths are quoted, stderr is discarded, and the packets are read from the example's
    // standard output through the pipe.
    const std::string command = std::string("'") + TELEPHONY_PACKETS + "' --no-pace --packets - '" + speech +
                                "' 2>/dev/null";
    ExampleRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    std::uint8_t block[4096];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, pipe)) > 0) {
        run.packets.insert(run.packets.end(), block, block + got);
    }
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

void ExpectPackets(const std::string& speech_path, const Samples& speech, int rate) {
    // The expected samples take the example's route: convert to 24000 Hz if needed, then convert
    // to 8000 Hz.
    const Samples at_speech_rate = rate == kSpeechRate ? speech : ConvertWhole(speech, rate, kSpeechRate);
    const Samples line = ConvertWhole(at_speech_rate, kSpeechRate, 8000);
    // round(n / 3), halves up: the stream's exact length.
    ASSERT_EQ(line.size(), (at_speech_rate.size() + 1) / 3);

    // Packets are rounded up. 24000 samples become 8000 line samples, giving 50 packets with 25
    // before the cut. 25237 samples become 8412, giving 53 packets with 26 before the cut. 301
    // samples become 100, giving 1 packet and none before the cut.
    const std::size_t whole = (line.size() + kPacket - 1) / kPacket;
    const std::size_t cut = whole / 2;
    // The first utterance contributes only the whole packets before the cut.
    std::vector<std::uint8_t> expected = Ulaw(line, cut * kPacket);
    const std::vector<std::uint8_t> second = Ulaw(line, line.size());
    expected.insert(expected.end(), second.begin(), second.end());
    // 0xFF fills the second utterance out to whole packets. For 8412 samples that means 53 × 160 =
    // 8480 bytes, so 68 bytes of padding.
    expected.resize((cut + whole) * kPacket, 0xFF);  // the last packet's padding: silence

    const ExampleRun run = RunExample(speech_path);
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.packets.size() % kPacket, 0u);
    ASSERT_EQ(run.packets.size(), expected.size()) << whole << " packets of a whole utterance, cut after " << cut;
    // Comparing packet by packet names the first packet that differs and the utterance it belongs
    // to.
    for (std::size_t packet = 0; packet < run.packets.size() / kPacket; ++packet) {
        const auto begin = static_cast<std::ptrdiff_t>(packet * kPacket);
        ASSERT_TRUE(std::equal(run.packets.begin() + begin, run.packets.begin() + begin + kPacket,
                               expected.begin() + begin))
            << "packet " << packet << (packet < cut ? " of the first utterance" : " of the second");
    }
}

TEST(TelephonyPacketsTest, PacketsHoldTheCodedStreamOutput) {
    // Speech samples at 24000 Hz: a whole number of packets, a part packet
    // at the end, and less than one packet (no packet before the barge-in).
    const struct {
        const char* name;
        std::size_t samples;
    } cases[] = {{"fifty-packets", 24000}, {"part-packet", 24000 + 1237}, {"under-one-packet", 301}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFile file(std::string(c.name) + ".wav");
        const Samples speech = SpeechLike(c.samples);
        WriteWav(file.path(), speech, kSpeechRate);
        ExpectPackets(file.path(), speech, kSpeechRate);
    }
}

TEST(TelephonyPacketsTest, BundledSpeechIsBroughtTo24000HzFirst) {
    // VELUMOR_SAMPLES names the directory of the bundled samples.
    const std::string path = std::string(VELUMOR_SAMPLES) + "/speech-22050.wav";
    int rate = 0;
    const Samples speech = ReadWav(path, &rate);
    ASSERT_FALSE(speech.empty()) << path << " cannot be read";
    ASSERT_EQ(rate, 22050);
    ExpectPackets(path, speech, rate);
}

TEST(TelephonyPacketsTest, RefusesSpeechOfMoreThanOneChannel) {
    ScratchFile file("stereo.wav");
    SF_INFO info{};
    info.samplerate = kSpeechRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* sound = sf_open(file.path().c_str(), SFM_WRITE, &info);
    ASSERT_NE(sound, nullptr);
    // 480 stereo frames are 960 interleaved samples.
    const Samples frames(2 * 480, 1000);
    sf_writef_short(sound, frames.data(), 480);
    sf_close(sound);
    const ExampleRun run = RunExample(file.path());
    // The example must exit with status 1 without writing any packet.
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.packets.empty());
}

}  // namespace
