/*
 * Shared helpers for the stream tests, all driving the C interface. StreamSetup turns a test case
 * into a velumor_stream_config, TestStream owns the stream made from it, and Run feeds input in
 * chunks, then finishes and collects the interleaved output. Run's chunk sizes come from a
 * callback: OneShot passes everything at once, RandomChunks gives a seeded mix. TestSignal and
 * ExpectedLength supply the inputs and the lengths the tests compare against.
 */
#include "stream_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

velumor_stream_config StreamSetup::Config() const {
    velumor_stream_config config;
    velumor_stream_config_init(&config, inputRate, outputRate, channels);
    config.filter = filter;
    config.taps = taps;
    config.factor = factor;
    config.frame_duration = frameSeconds;
    // The config keeps a pointer into coefficientFile's storage, so this setup must outlive the
    // create call that reads it.
    config.coefficient_file = coefficientFile.empty() ? nullptr : coefficientFile.c_str();
    return config;
}

TestStream::TestStream(const StreamSetup& setup) : channels_(setup.channels) {
    const velumor_stream_config config = setup.Config();
    const velumor_status status = velumor_stream_create(&config, &stream_);
    // A failed create is only an EXPECT, so the test goes on; Run returns empty output while
    // stream_ is null.
    EXPECT_EQ(status, VELUMOR_OK) << velumor_error_message();
}

std::vector<std::int16_t> TestStream::Run(const std::vector<std::int16_t>& input,
                                          const std::function<std::size_t()>& nextChunk) {
    std::vector<std::int16_t> output;
    if (stream_ == nullptr) return output;
    const std::size_t channels = static_cast<std::size_t>(channels_);
    const std::size_t frames = input.size() / channels;
    std::vector<std::int16_t> buffer;
    // The done == 0 clause makes an empty input still get one process call with n = 0 and a null
    // input pointer; the break below ends the loop after it.
    for (std::size_t done = 0; done < frames || done == 0;) {
        // min caps a chunk at what is left, so callbacks may return any size.
        const std::size_t n = std::min(nextChunk(), frames - done);
        const std::size_t capacity = velumor_stream_max_output(stream_, n);
        buffer.assign(capacity * channels, 0);
        // A non-zero start makes a call that never writes got likely to fail the checks below.
        std::size_t got = 12345;
        const velumor_status status = velumor_stream_process(
            stream_, n ? input.data() + done * channels : nullptr, n, buffer.data(), capacity, &got);
        EXPECT_EQ(status, VELUMOR_OK) << velumor_error_message();
        EXPECT_LE(got, capacity);
        if (status != VELUMOR_OK) return output;
        output.insert(output.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got * channels));
        done += n;
        if (frames == 0) break;
    }
    // Latency is read before finishing, since finish must then give exactly that many frames,
    // within max_output(0).
    const std::size_t latency = velumor_stream_latency(stream_);
    const std::size_t capacity = velumor_stream_max_output(stream_, 0);
    EXPECT_LE(latency, capacity);
    buffer.assign(capacity * channels, 0);
    std::size_t got = 12345;
    EXPECT_EQ(velumor_stream_finish(stream_, buffer.data(), capacity, &got), VELUMOR_OK)
        << velumor_error_message();
    EXPECT_EQ(got, latency);
    output.insert(output.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got * channels));
    return output;
}

std::vector<std::int16_t> OneShot(const StreamSetup& setup, const std::vector<std::int16_t>& input) {
    TestStream stream(setup);
    bool first = true;
    const std::size_t all = input.size() / static_cast<std::size_t>(setup.channels);
    // Returns all frames on the first call and 0 after, so Run makes exactly one process call.
    return stream.Run(input, [&] {
        const std::size_t n = first ? all : 0;
        first = false;
        return n;
    });
}

std::function<std::size_t()> RandomChunks(unsigned seed, std::size_t maxChunk) {
    // Shared, so every copy of the returned function advances one generator state.
    auto random = std::make_shared<std::mt19937>(seed);
    return [random, maxChunk] {
        const unsigned kind = (*random)() % 8;
        if (kind == 0) return std::size_t{0};
        if (kind == 1) return std::size_t{1};
        // A second draw: sizes 0 and 1 each come up at least one time in eight, and maxChunk
        // itself is possible.
        return static_cast<std::size_t>((*random)() % (maxChunk + 1));
    };
}

std::vector<std::int16_t> TestSignal(std::size_t frames, int channels, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> noise(-3000, 3000);
    std::vector<std::int16_t> signal(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            double v = 12000.0 * std::sin(0.01 * (c + 1) * static_cast<double>(i)) + noise(random);
            // Blocks of 997 frames where (block + channel) % 5 == 0 hold full scale; channel 0
            // does so for frames 0 to 996, channel 1 from frame 3988.
            if ((i / 997 + static_cast<std::size_t>(c)) % 5 == 0) v = 32767.0;  // saturating steps
            signal[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
                static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0));
        }
    }
    return signal;
}

std::size_t ExpectedLength(std::size_t count, int inputRate, int outputRate) {
    // Rounds half up in integers, and long long keeps count * outputRate from overflowing; 3000
    // frames at 22050 to 8000 give 48022050 / 44100 = 1088.
    return static_cast<std::size_t>((2 * static_cast<long long>(count) * outputRate + inputRate) /
                                    (2LL * inputRate));
}
