// Reset: whatever a stream went through (part of a frame held, frames
// converted, the end flushed or not), after velumor_stream_reset() it gives
// exactly what a new stream of the same config gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "stream_runner.h"
#include "support/temp_file.h"

namespace {

struct ResetCase {
    const char* name;
    StreamSetup setup;
};

void PrintTo(const ResetCase& c, std::ostream* os) { *os << c.name; }

StreamSetup Setup(int in, int out, int channels, velumor_filter filter = VELUMOR_FILTER_DESIGNED) {
    StreamSetup s;
    s.inputRate = in;
    s.outputRate = out;
    s.channels = channels;
    s.filter = filter;
    return s;
}

// Feeds `count` samples per channel of `input` in chunks, discarding the
// output; finishes when asked.
void Feed(const TestStream& stream, const std::vector<std::int16_t>& input, std::size_t count,
          bool finish) {
    const std::size_t c = static_cast<std::size_t>(stream.Channels());
    std::vector<std::int16_t> out(
        std::max(velumor_stream_max_output(stream.get(), 777), velumor_stream_max_output(stream.get(), 0)) * c);
    std::size_t got = 0;
    for (std::size_t done = 0; done < count;) {
        const std::size_t n = std::min<std::size_t>(777, count - done);
        ASSERT_EQ(velumor_stream_process(stream.get(), input.data() + done * c, n, out.data(), out.size() / c, &got),
                  VELUMOR_OK);
        done += n;
    }
    if (finish) {
        ASSERT_EQ(velumor_stream_finish(stream.get(), out.data(), out.size() / c, &got), VELUMOR_OK);
    }
}

class ResetTest : public testing::TestWithParam<ResetCase> {};

TEST_P(ResetTest, GivesANewStreamsOutput) {
    const StreamSetup& setup = GetParam().setup;
    const std::size_t frames = static_cast<std::size_t>(setup.inputRate) / 4;
    const std::vector<std::int16_t> before = TestSignal(frames, setup.channels, 1);
    const std::vector<std::int16_t> after = TestSignal(frames, setup.channels, 2);
    const std::vector<std::int16_t> fresh = OneShot(setup, after);
    TestStream untouched(setup);
    const std::size_t freshLatency = velumor_stream_latency(untouched.get());
    // A part of a frame, several frames and a part, and a finished stream.
    for (const auto& [count, finish] : {std::pair{std::size_t{5}, false}, std::pair{frames / 2 + 3, false},
                                        std::pair{frames, true}}) {
        SCOPED_TRACE(std::to_string(count) + (finish ? " samples, finished" : " samples"));
        TestStream stream(setup);
        Feed(stream, before, count, finish);
        ASSERT_EQ(velumor_stream_reset(stream.get()), VELUMOR_OK);
        EXPECT_EQ(velumor_stream_latency(stream.get()), freshLatency);
        EXPECT_EQ(stream.Run(after, RandomChunks(3, 900)), fresh);
        // And again, straight after a finished run.
        ASSERT_EQ(velumor_stream_reset(stream.get()), VELUMOR_OK);
        EXPECT_EQ(stream.Run(after, RandomChunks(4, 300)), fresh);
    }
}

StreamSetup FileOnTheGrid(const TempFile& file, int taps, int factor) {
    StreamSetup s = Setup(8000, 22050, 1);
    s.coefficientFile = file.path();
    s.taps = taps;
    s.factor = factor;
    return s;
}

// Ones spread over the taps: any smooth file does; the point is a delay
// of a half input sample (G odd), which priming cannot make whole.
const TempFile& OddGFile() {
    static const TempFile file(CoefficientText(std::vector<float>(137, 1.0f / 137.0f)));
    return file;
}

INSTANTIATE_TEST_SUITE_P(
    Filters, ResetTest,
    testing::Values(ResetCase{"designed_22050_to_8000", Setup(22050, 8000, 1)},
                    ResetCase{"designed_8000_to_22050_stereo", Setup(8000, 22050, 2)},
                    ResetCase{"designed_24000_to_8000", Setup(24000, 8000, 1)},
                    ResetCase{"builtin_22050_to_8000", Setup(22050, 8000, 1, VELUMOR_FILTER_BUILTIN)},
                    ResetCase{"builtin_8000_to_22050_stereo", Setup(8000, 22050, 2, VELUMOR_FILTER_BUILTIN)},
                    ResetCase{"file_with_odd_g", FileOnTheGrid(OddGFile(), 137, 8)}),
    [](const testing::TestParamInfo<ResetCase>& p) { return std::string(p.param.name); });

TEST(ResetTest, RefusesANullStream) {
    EXPECT_EQ(velumor_stream_reset(nullptr), VELUMOR_ERROR_ARGUMENT);
    EXPECT_STREQ(velumor_error_message(), "stream: a null pointer");
}

}  // namespace
