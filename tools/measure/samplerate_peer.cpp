/*
 * Wraps libsamplerate as a Converter for the comparison, at three sinc qualities. Each instance
 * converts fixed chunks of 16-bit samples: they go to float, through src_process, back to 16 bits,
 * and are appended to the caller's output. SamplerateKind captures the rates and the converter
 * type in a factory that sizes the chunk from the seconds it is given.
 */
#include <samplerate.h>

#include <stdexcept>
#include <string>

#include "peers.h"

namespace measure {
namespace {

// 16-bit in and out through libsamplerate's own conversion helpers.
class SamplerateConverter : public Converter {
public:
    // Output room is the chunk times the integer part of ratio + 1, plus 64. For 8000 -> 22050
    // with a 160-sample chunk, the ratio is 2.75625, giving 160 * 3 + 64 = 544 frames.
    SamplerateConverter(RatePair rates, int type, std::size_t chunk)
        : ratio_(rates.output / rates.input),
          chunk_(chunk),
          input_(chunk),
          buffer_(chunk * static_cast<std::size_t>(ratio_ + 1) + 64),
          samples_(buffer_.size()) {
        int error = 0;
        state_ = src_new(type, 1, &error);
        // Throws with libsamplerate's own text for the error code, so a failing factory call
        // reports why.
        if (state_ == nullptr) throw std::runtime_error(src_strerror(error));
    }
    ~SamplerateConverter() override { src_delete(state_); }
    SamplerateConverter(const SamplerateConverter&) = delete;
    SamplerateConverter& operator=(const SamplerateConverter&) = delete;

    std::size_t ChunkLength() const override { return chunk_; }

    void Process(const short* input, std::vector<short>& output) override {
        src_short_to_float_array(input, input_.data(), static_cast<int>(chunk_));
        std::size_t used = 0;
        // Loops until the whole chunk is consumed, because one call may take only part of the
        // input. end_of_input stays zero in the zeroed SRC_DATA, so the state keeps its history
        // from one chunk to the next.
        while (used < chunk_) {
            SRC_DATA data{};
            data.data_in = input_.data() + used;
            data.input_frames = static_cast<long>(chunk_ - used);
            data.data_out = buffer_.data();
            data.output_frames = static_cast<long>(buffer_.size());
            data.src_ratio = ratio_;
            if (src_process(state_, &data) != 0) throw std::runtime_error("src_process failed");
            src_float_to_short_array(buffer_.data(), samples_.data(),
                                     static_cast<int>(data.output_frames_gen));
            output.insert(output.end(), samples_.begin(), samples_.begin() + data.output_frames_gen);
            used += static_cast<std::size_t>(data.input_frames_used);
            // Stops when a call neither consumes nor produces anything, so the loop cannot spin on
            // a stalled state.
            if (data.input_frames_used == 0 && data.output_frames_gen == 0) break;
        }
    }

private:
    double ratio_;
    std::size_t chunk_;
    std::vector<float> input_;
    std::vector<float> buffer_;
    std::vector<short> samples_;
    SRC_STATE* state_ = nullptr;
};

ConverterKind SamplerateKind(RatePair rates, int type, const std::string& name) {
    return {name, [rates, type](double seconds) {
                return std::make_unique<SamplerateConverter>(rates, type,
                                                             ChunkSamples(seconds, rates.input));
            }};
}

}  // namespace

std::vector<ConverterKind> SampleratePeers(RatePair rates) {
    return {SamplerateKind(rates, SRC_SINC_FASTEST, "libsamplerate fastest"),
            SamplerateKind(rates, SRC_SINC_MEDIUM_QUALITY, "libsamplerate medium"),
            SamplerateKind(rates, SRC_SINC_BEST_QUALITY, "libsamplerate best")};
}

}  // namespace measure
