// Every failure: its status, its message, nothing consumed or written, and
// the stream still usable where the failure was the caller's buffer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "support/temp_file.h"
#include "stream_runner.h"

namespace {

// Each case starts from a valid 22050 -> 8000 Hz mono configuration, and change breaks it. The
// expected status and message text then pin the refusal to the field that change touched.
struct CreateCase {
    const char* name;
    std::function<void(velumor_stream_config&)> change;
    velumor_status status;
    const char* message;  // part of velumor_error_message()
};

// gtest finds PrintTo by argument-dependent lookup when it prints a parameter, so failures name
// the case instead of dumping the bytes of its std::function.
void PrintTo(const CreateCase& c, std::ostream* os) { *os << c.name; }

class CreateErrorTest : public testing::TestWithParam<CreateCase> {};

TEST_P(CreateErrorTest, FailsWithItsStatusAndMessageAndNoStream) {
    const CreateCase& c = GetParam();
    velumor_stream_config config;
    velumor_stream_config_init(&config, 22050, 8000, 1);
    c.change(config);
    // Seeding the handle with a non-null value (the config's address, never dereferenced) lets the
    // next check prove that a failed create writes nullptr rather than leaving the caller's
    // pointer as it was.
    velumor_stream* stream = reinterpret_cast<velumor_stream*>(&config);  // must be overwritten
    EXPECT_EQ(velumor_stream_create(&config, &stream), c.status);
    EXPECT_EQ(stream, nullptr);
    EXPECT_NE(std::string(velumor_error_message()).find(c.message), std::string::npos)
        << velumor_error_message();
    // Every failing status must have a text of its own, distinct from the one for VELUMOR_OK.
    EXPECT_STRNE(velumor_status_text(c.status), velumor_status_text(VELUMOR_OK));
}

// The last lambda names each instance after CreateCase::name, so every name must be unique and
// made only of letters, digits and underscores, as gtest requires of parameter names.
INSTANTIATE_TEST_SUITE_P(
    Config, CreateErrorTest,
    testing::Values(
        CreateCase{"InputRateZero", [](auto& c) { c.input_rate = 0; }, VELUMOR_ERROR_RATE,
                   "input_rate 0 is out of range (1 to 1000000)"},
        CreateCase{"OutputRateTooHigh", [](auto& c) { c.output_rate = VELUMOR_MAX_RATE + 1; },
                   VELUMOR_ERROR_RATE, "output_rate 1000001 is out of range"},
        CreateCase{"EqualRates", [](auto& c) { c.output_rate = 22050; }, VELUMOR_ERROR_RATE,
                   "both 22050 Hz"},
        CreateCase{"NoChannels", [](auto& c) { c.channels = 0; }, VELUMOR_ERROR_CHANNELS,
                   "channels 0 is out of range (1 to 256)"},
        CreateCase{"TooManyChannels", [](auto& c) { c.channels = VELUMOR_MAX_CHANNELS + 1; },
                   VELUMOR_ERROR_CHANNELS, "channels 257"},
        CreateCase{"FrameNegative", [](auto& c) { c.frame_duration = -0.02; }, VELUMOR_ERROR_FRAME,
                   "frame_duration"},
        CreateCase{"FrameNotANumber", [](auto& c) { c.frame_duration = std::nan(""); },
                   VELUMOR_ERROR_FRAME, "frame_duration"},
        CreateCase{"FrameBreaksTheRatio", [](auto& c) { c.frame_duration = 0.01; }, VELUMOR_ERROR_FRAME,
                   "frames of 220 samples at 22050 Hz and 80 at 8000 Hz do not keep the rate ratio; "
                   "frames of 0.02 s do"},
        CreateCase{"FrameTooShortForOneSample", [](auto& c) { c.frame_duration = 1e-6; },
                   VELUMOR_ERROR_FRAME, "frames of 0 samples"},
        CreateCase{"TapsNegative", [](auto& c) { c.taps = -1; }, VELUMOR_ERROR_ARGUMENT,
                   "taps -1 is out of range"},
        CreateCase{"FactorTooLarge", [](auto& c) { c.factor = 5000; }, VELUMOR_ERROR_ARGUMENT,
                   "factor 5000 is out of range"},
        CreateCase{"FileWithoutTaps", [](auto& c) { c.coefficient_file = "f.txt"; },
                   VELUMOR_ERROR_ARGUMENT, "taps: needed with a coefficient file"},
        CreateCase{"FileMissing",
                   [](auto& c) {
                       // taps 35 gets past the check that a coefficient file needs taps, so the
                       // failure comes from opening a path under a directory that does not exist,
                       // and the message carries the system's reason.
                       c.coefficient_file = "/nonexistent/f.txt";
                       c.taps = 35;
                   },
                   VELUMOR_ERROR_FILE, "/nonexistent/f.txt: cannot open coefficient file: No such file"},
        CreateCase{"FileIsADirectory",
                   [](auto& c) {
                       // The root directory exists and opens, so this reaches the check on what
                       // the path is; taps is set for the same reason as in FileMissing.
                       c.coefficient_file = "/";
                       c.taps = 35;
                   },
                   VELUMOR_ERROR_FILE, "/: not a coefficient file"},
        CreateCase{"DesignEvenTaps", [](auto& c) { c.taps = 100; }, VELUMOR_ERROR_DESIGN,
                   "taps 100: the fine grid needs L*G+1 taps with G even: an odd count"},
        CreateCase{"DesignTooFewTaps", [](auto& c) { c.taps = 1; }, VELUMOR_ERROR_DESIGN,
                   "taps 1: out of range (3 to 1000000)"},
        CreateCase{"DesignNotLGPlusOneForTheFactor",
                   [](auto& c) {
                       // Going up with factor 8, 101 taps would need G = 12.5. The message offers
                       // the neighbours with G even: 8 * 12 + 1 = 97 and 8 * 14 + 1 = 113.
                       c.input_rate = 8000;
                       c.output_rate = 22050;
                       c.taps = 101;
                       c.factor = 8;
                   },
                   VELUMOR_ERROR_DESIGN,
                   "taps 101: the fine grid needs L*G+1 taps with G even (factor 8: e.g. 97 or 113)"},
        CreateCase{"BuiltInForAnotherPair",
                   [](auto& c) {
                       // The default input rate 22050 with 16000 out is a pair outside the
                       // built-in filters' two pairs.
                       c.output_rate = 16000;
                       c.filter = VELUMOR_FILTER_BUILTIN;
                   },
                   VELUMOR_ERROR_ARGUMENT,
                   "filter: the built-in filters convert 22050 -> 8000 Hz and 8000 -> 22050 Hz only"},
        CreateCase{"BuiltInWithTaps",
                   [](auto& c) {
                       // The default pair is one the built-ins cover, so only the explicit taps
                       // causes the refusal.
                       c.filter = VELUMOR_FILTER_BUILTIN;
                       c.taps = 35;
                   },
                   VELUMOR_ERROR_ARGUMENT, "taps and factor: the built-in filters have their own"},
        CreateCase{"UnknownFilter",
                   [](auto& c) {
                       // As a C caller can set it; C++ has no such enumerator value.
                       const int seven = 7;
                       // Copying the bits of 7 into the field stores the value as a C caller
                       // could, without going through a C++ conversion to the enum.
                       std::memcpy(&c.filter, &seven, sizeof seven);
                   },
                   VELUMOR_ERROR_ARGUMENT, "filter 7 is neither"},
        CreateCase{"FileGoingUpWithoutAFactor",
                   [](auto& c) {
                       // The status is ARGUMENT, not FILE, so the missing factor is caught before
                       // the file is opened, and the path need not exist.
                       c.input_rate = 8000;
                       c.output_rate = 22050;
                       c.coefficient_file = "unread.txt";
                       c.taps = 145;
                   },
                   VELUMOR_ERROR_ARGUMENT, "factor: needed with a coefficient file going up"}),
    [](const auto& p) { return std::string(p.param.name); });

// Each entry point given a null stream, config or result pointer must return an argument error, or
// 0 from the size queries, rather than dereference it.
TEST(StreamErrorTest, NullArgumentsAreRefusedWithoutACrash) {
    velumor_stream* stream = nullptr;
    EXPECT_EQ(velumor_stream_create(nullptr, &stream), VELUMOR_ERROR_ARGUMENT);
    EXPECT_EQ(stream, nullptr);
    velumor_stream_config config;
    velumor_stream_config_init(&config, 22050, 8000, 1);
    EXPECT_EQ(velumor_stream_create(&config, nullptr), VELUMOR_ERROR_ARGUMENT);
    // destroy and config_init return nothing; reaching the next line without a crash is the whole
    // check for them.
    velumor_stream_destroy(nullptr);
    velumor_stream_config_init(nullptr, 1, 2, 3);
    // count starts at 99, so the check after the refused call shows that process resets the count
    // to 0 even when it refuses.
    std::size_t count = 99;
    std::int16_t out[8];
    EXPECT_EQ(velumor_stream_process(nullptr, nullptr, 0, out, 8, &count), VELUMOR_ERROR_ARGUMENT);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(velumor_stream_finish(nullptr, out, 8, &count), VELUMOR_ERROR_ARGUMENT);
    EXPECT_EQ(velumor_stream_max_output(nullptr, 10), 0u);
    EXPECT_EQ(velumor_stream_latency(nullptr), 0u);

    // A stream from the default setup; the refusals below must leave it as fresh as this.
    TestStream s({});
    // A null input is refused when its count is non-zero, and the message names the input.
    EXPECT_EQ(velumor_stream_process(s.get(), nullptr, 5, out, 8, &count), VELUMOR_ERROR_ARGUMENT);
    EXPECT_NE(std::string(velumor_error_message()).find("input: a null pointer"), std::string::npos);
    EXPECT_EQ(velumor_stream_process(s.get(), out, 1, nullptr, 8, &count), VELUMOR_ERROR_ARGUMENT);
    EXPECT_EQ(velumor_stream_process(s.get(), out, 1, out, 8, nullptr), VELUMOR_ERROR_ARGUMENT);
    // An input count of SIZE_MAX is refused as an argument error like the null pointers.
    EXPECT_EQ(velumor_stream_process(s.get(), out, std::numeric_limits<std::size_t>::max(), out, 8, &count),
              VELUMOR_ERROR_ARGUMENT);
    EXPECT_EQ(velumor_stream_finish(s.get(), nullptr, 8, &count), VELUMOR_ERROR_ARGUMENT);
    // None of these took anything: the stream gives what a fresh one gives.
    const std::vector<std::int16_t> input = TestSignal(3000, 1, 1);
    // Matching OneShot's output for the same input shows that none of the refused calls changed
    // the stream's state.
    EXPECT_EQ(s.Run(input, RandomChunks(2, 100)), OneShot({}, input));
}

// Too small a buffer takes nothing and writes nothing; the same call with a
// larger buffer then goes on as if the failed one had never been made.
TEST(StreamErrorTest, TooSmallAnOutputTakesNothingAndCanBeRepeated) {
    // Going up from 8000 to 22050 Hz in stereo makes the number of outputs per call vary, so each
    // call's exact capacity differs.
    StreamSetup setup;
    setup.inputRate = 8000;
    setup.outputRate = 22050;
    setup.channels = 2;
    const std::vector<std::int16_t> input = TestSignal(2000, 2, 4);
    const std::vector<std::int16_t> expected = OneShot(setup, input);

    TestStream s(setup);
    std::vector<std::int16_t> output;
    std::vector<std::int16_t> buffer;
    std::size_t done = 0;
    int refusals = 0;
    // Each call is tried with every capacity from 0 up: all but the exact
    // one it needs are refused.
    const auto call = [&](std::size_t n, bool finishing) {
        // The first capacity accepted must be filled exactly (got == capacity), so a call succeeds
        // only once the buffer holds all it produces. The buffer is two channels per frame plus
        // one spare frame, all set to -7, so any write after a refusal shows.
        for (std::size_t capacity = 0;; ++capacity) {
            buffer.assign(2 * capacity + 2, -7);
            std::size_t got = 99;
            const velumor_status status =
                finishing ? velumor_stream_finish(s.get(), buffer.data(), capacity, &got)
                          : velumor_stream_process(s.get(), input.data() + 2 * done, n, buffer.data(), capacity, &got);
            if (status == VELUMOR_OK) {
                EXPECT_EQ(got, capacity);
                // Only the 2 * got samples written are kept; the rest of the buffer is guard.
                output.insert(output.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(2 * got));
                return;
            }
            ++refusals;
            // ASSERT inside the lambda only returns from the lambda, and the failure stays
            // recorded for the test.
            ASSERT_EQ(status, VELUMOR_ERROR_OUTPUT_SIZE);
            EXPECT_EQ(got, 0u);
            for (const std::int16_t v : buffer) ASSERT_EQ(v, -7) << "written to after a refusal";
        }
    };
    // The chunks sum to 2000, so the stream is fed the same input that OneShot gets in one go.
    for (const std::size_t n : {std::size_t{100}, std::size_t{700}, std::size_t{1}, std::size_t{1199}}) {
        call(n, false);
        done += n;
    }
    call(0, true);
    // Each call is retried from capacity 0, so the refusals add up to roughly the total output:
    // 2000 frames at 22050 / 8000 give about 5512 outputs, far above 1000.
    EXPECT_GT(refusals, 1000);
    // The last call succeeded, yet the message still describes the last refusal, so a successful
    // call leaves it in place.
    const std::string message = velumor_error_message();
    EXPECT_NE(message.find("the output buffer holds"), std::string::npos) << message;
    // Equal output proves that the refused calls consumed no input and skipped no output.
    EXPECT_EQ(output, expected);
}

TEST(StreamErrorTest, NothingGoesAfterFinishing) {
    TestStream s({});
    std::int16_t buffer[1024];
    std::size_t got = 0;
    ASSERT_EQ(velumor_stream_process(s.get(), buffer, 0, buffer, 1024, &got), VELUMOR_OK);
    ASSERT_EQ(velumor_stream_finish(s.get(), buffer, 1024, &got), VELUMOR_OK);
    // Once finished, the stream reports no latency left.
    EXPECT_EQ(velumor_stream_latency(s.get()), 0u);
    // A non-zero input sample, so the refusal can only come from the stream being finished.
    buffer[0] = 5;
    EXPECT_EQ(velumor_stream_process(s.get(), buffer, 1, buffer + 1, 1000, &got), VELUMOR_ERROR_FINISHED);
    EXPECT_STREQ(velumor_error_message(), "the stream was already finished");
    // Seeding the first output slot shows that the refused finish writes nothing and resets got to
    // 0.
    buffer[1] = 5;
    EXPECT_EQ(velumor_stream_finish(s.get(), buffer + 1, 1000, &got), VELUMOR_ERROR_FINISHED);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(buffer[1], 5);
}

}  // namespace
