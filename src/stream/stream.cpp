/*
 * Streams interleaved 16-bit audio through one frame converter per channel at fixed frame lengths.
 * Process gathers input into a planar frame buffer, converts each full frame and appends its
 * outputs, after first discarding the delay that toDrop_ still counts. Finish pads the held frame
 * with silence until all owed output is out. The constructor sizes everything from the first
 * converter's frame lengths and then feeds the priming silence, and Reset returns to that same
 * primed state. Output capacity is checked against exact counts before any sample is taken, so a
 * call that fails leaves the stream unchanged.
 */
#include "stream/stream.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>

#include "common/frame_length.h"
#include "stream/errors.h"
#include "stream/filter_plan.h"
#include "stream/frame_geometry.h"

// The C interface's short buffers are handed to the converters as they are, which needs short and
// int16_t to be one type.
static_assert(std::is_same_v<std::int16_t, short>, "the converters' samples are int16_t");

namespace velumor::stream {
namespace {

// Serves both as the cap of SaturatingProduct and as the "no limit" passed to ConvertFrame.
constexpr std::size_t kSizeMax = std::numeric_limits<std::size_t>::max();

std::size_t SaturatingProduct(std::size_t a, std::size_t b) {
    // b == 0 gives 0; a product that would wrap gives kSizeMax instead, so an oversized count
    // still compares above any capacity.
    return (b != 0 && a > kSizeMax / b) ? kSizeMax : a * b;
}

}  // namespace

Stream::Stream(const velumor_stream_config& config) : channels_(config.channels) {
    const ConverterRecipe r = PlanConverters(config);
    // The frame must hold whole samples at both rates, or the output drifts.
    // Checked on the lengths alone, before any converter is built.
    const float rateIn = static_cast<float>(r.inputRate);
    const float rateOut = static_cast<float>(r.outputRate);
    CheckFrameGeometry(FrameLength(r.frameSeconds, rateIn), FrameLength(r.frameSeconds, rateOut),
                       r.inputRate, r.outputRate,
                       DefaultFrameSeconds(r.inputRate, r.outputRate, r.OnTheFineGrid(), r.factor));
    converters_.reserve(static_cast<std::size_t>(channels_));
    while (converters_.size() < converters_.capacity()) converters_.emplace_back(r);
    // Every converter is built from the same recipe, so the first one's frame lengths and delay
    // stand for all of them.
    const FrameConverter& first = converters_.front();

    inputLength_ = static_cast<std::size_t>(first.InputLength());
    outputLength_ = static_cast<std::size_t>(first.OutputLength());
    // The converter's DelayTimesTwo becomes the priming input P, the whole output samples D to
    // drop, and the remainder kept as offset_.
    const Alignment alignment = AlignmentFor(first.DelayTimesTwo(), r.inputRate, r.outputRate);
    priming_ = static_cast<std::size_t>(alignment.primingInput);
    delay_ = static_cast<std::size_t>(alignment.delayOutput);
    offset_ = alignment.offsetOutput;
    toDrop_ = delay_;
    const std::size_t channels = static_cast<std::size_t>(channels_);
    frameIn_.assign(channels * inputLength_, 0);
    frameOut_.assign(channels * outputLength_, 0);
    // Caps input_count so that input_count * channels * sizeof(short) cannot wrap size_t, keeping
    // the pointer arithmetic on interleaved input in range.
    maxInput_ = kSizeMax / sizeof(short) / channels;
    // Runs last: Prime needs the lengths set and frameIn_ already zero.
    Prime();
}

void Stream::Prime() {
    // The outputs of the priming silence fall within the dropped delay.
    for (std::size_t left = priming_; left > 0;) {
        // Only filled_ advances, since the buffer already holds zeros. The null output with limit
        // 0 keeps outputs out of any buffer while still counting them against toDrop_.
        const std::size_t take = std::min(left, inputLength_ - filled_);
        filled_ += take;
        left -= take;
        std::size_t none = 0;
        if (filled_ == inputLength_) ConvertFrame(nullptr, nullptr, none, 0);
    }
}

std::size_t Stream::MaxOutput(std::size_t inputCount) const {
    if (inputCount == 0) {
        // Finishing gives the delay still owed and what the held samples,
        // at most I - 1 of them past the priming, stand for.
        const std::int64_t held = static_cast<std::int64_t>(inputLength_) - 1 -
                                  static_cast<std::int64_t>(priming_);
        const std::int64_t rest = RoundedOutput(held, static_cast<std::int64_t>(inputLength_),
                                                static_cast<std::int64_t>(outputLength_));
        return delay_ + static_cast<std::size_t>(std::max<std::int64_t>(rest, 0));
    }
    // With I - 1 samples already held, every I more complete a frame.
    const std::size_t frames =
        inputCount / inputLength_ + (inputCount % inputLength_ + inputLength_ - 1) / inputLength_;
    return SaturatingProduct(frames, outputLength_);
}

std::size_t Stream::OutputFor(std::size_t inputCount) const {
    const std::size_t frames =
        inputCount / inputLength_ + (filled_ + inputCount % inputLength_) / inputLength_;
    const std::size_t produced = SaturatingProduct(frames, outputLength_);
    return produced > toDrop_ ? produced - toDrop_ : 0;
}

std::size_t Stream::Owed() const {
    // held is negative while filled_ < P, so rest then subtracts; delay_ - toDrop_ is the min(k O,
    // D) of the header's formula.
    const auto held = static_cast<std::int64_t>(filled_) - static_cast<std::int64_t>(priming_);
    const std::int64_t rest = RoundedOutput(held, static_cast<std::int64_t>(inputLength_),
                                            static_cast<std::int64_t>(outputLength_));
    return static_cast<std::size_t>(static_cast<std::int64_t>(delay_ - toDrop_) + rest);
}

velumor_status Stream::Process(const short* input, std::size_t inputCount, short* output,
                               std::size_t capacity, std::size_t* outputCount) {
    if (finished_) return Fail(VELUMOR_ERROR_FINISHED, "the stream was already finished");
    if (inputCount > maxInput_) {
        return Fail(VELUMOR_ERROR_ARGUMENT, "input_count %zu is too large to index", inputCount);
    }
    // Checked before anything is taken, so a failed call changes no state.
    const std::size_t produced = OutputFor(inputCount);
    if (produced > capacity) {
        return Fail(VELUMOR_ERROR_OUTPUT_SIZE,
                    "the output buffer holds %zu samples per channel; this call gives %zu",
                    capacity, produced);
    }
    std::size_t written = 0;
    const std::size_t channels = static_cast<std::size_t>(channels_);
    while (inputCount > 0) {
        // filled_ == 0 keeps the frame order, and one channel means the caller's samples already
        // form the planar row the converter reads.
        if (channels == 1 && filled_ == 0 && inputCount >= inputLength_) {
            // A whole frame in the caller's buffer: no copy.
            filled_ = inputLength_;
            ConvertFrame(input, output, written, kSizeMax);
            input += inputLength_;
            inputCount -= inputLength_;
            continue;
        }
        const std::size_t take = std::min(inputCount, inputLength_ - filled_);
        Take(input, take);
        // The input is interleaved, so it moves on by take samples per channel.
        input += take * channels;
        inputCount -= take;
        if (filled_ == inputLength_) ConvertFrame(nullptr, output, written, kSizeMax);
    }
    *outputCount = written;
    return VELUMOR_OK;
}

void Stream::Reset() {
    for (FrameConverter& converter : converters_) converter.Reset();
    // Prime depends on a silent frame buffer, and Take has left audio in it.
    std::fill(frameIn_.begin(), frameIn_.end(), short{0});
    filled_ = 0;
    toDrop_ = delay_;
    finished_ = false;
    Prime();
}

velumor_status Stream::Finish(short* output, std::size_t capacity, std::size_t* outputCount) {
    if (finished_) return Fail(VELUMOR_ERROR_FINISHED, "the stream was already finished");
    const std::size_t owed = Owed();
    if (owed > capacity) {
        return Fail(VELUMOR_ERROR_OUTPUT_SIZE,
                    "the output buffer holds %zu samples per channel; finishing gives %zu", capacity,
                    owed);
    }
    // Silence after the end flushes the delayed tail out of the converters.
    std::size_t written = 0;
    // After the first pass filled_ is 0, so later frames are all silence; the limit stops output
    // at exactly owed, even partway through a frame.
    while (written < owed) {
        for (std::size_t c = 0; c < static_cast<std::size_t>(channels_); ++c) {
            short* row = frameIn_.data() + c * inputLength_;
            std::fill(row + filled_, row + inputLength_, short{0});
        }
        filled_ = inputLength_;
        ConvertFrame(nullptr, output, written, owed - written);
    }
    finished_ = true;
    *outputCount = written;
    return VELUMOR_OK;
}

void Stream::Take(const short* input, std::size_t count) {
    if (channels_ == 1) {
        std::memcpy(frameIn_.data() + filled_, input, count * sizeof(short));
    } else {
        const std::size_t channels = static_cast<std::size_t>(channels_);
        for (std::size_t c = 0; c < channels; ++c) {
            short* row = frameIn_.data() + c * inputLength_ + filled_;
            for (std::size_t i = 0; i < count; ++i) row[i] = input[i * channels + c];
        }
    }
    filled_ += count;
}

void Stream::ConvertFrame(const short* monoInput, short* output, std::size_t& written,
                          std::size_t limit) {
    const std::size_t channels = static_cast<std::size_t>(channels_);
    // first is the part of this frame still inside the dropped delay. With limit 0, as in priming,
    // count is 0, yet the frame is still converted so that the converters' history advances.
    const std::size_t first = std::min(toDrop_, outputLength_);
    const std::size_t count = std::min(outputLength_ - first, limit);
    toDrop_ -= first;
    filled_ = 0;
    // count == outputLength_ implies first == 0 here, so the whole frame goes to the caller.
    if (channels == 1 && count == outputLength_) {
        // Every output is kept: straight into the caller's buffer.
        converters_[0].Convert(monoInput != nullptr ? monoInput : frameIn_.data(), output + written);
        written += count;
        return;
    }
    for (std::size_t c = 0; c < channels; ++c) {
        const short* in = (monoInput != nullptr) ? monoInput : frameIn_.data() + c * inputLength_;
        converters_[c].Convert(in, frameOut_.data() + c * outputLength_);
    }
    // Priming frames and frames wholly inside the delay end here, after conversion.
    if (count == 0) return;
    short* to = output + written * channels;
    if (channels == 1) {
        std::memcpy(to, frameOut_.data() + first, count * sizeof(short));
    } else {
        for (std::size_t c = 0; c < channels; ++c) {
            const short* row = frameOut_.data() + c * outputLength_ + first;
            for (std::size_t i = 0; i < count; ++i) to[i * channels + c] = row[i];
        }
    }
    written += count;
}

}  // namespace velumor::stream
