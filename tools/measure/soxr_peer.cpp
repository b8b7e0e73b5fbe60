/*
 * Wraps soxr as a Converter with 16-bit interleaved input and output and dithering switched off,
 * at five quality recipes. The constructor builds one single-threaded soxr instance for the rate
 * pair. Process feeds one chunk and keeps calling until soxr neither takes input nor gives output,
 * appending whatever it produces. SoxrKind captures the rates and the recipe in a factory that
 * sizes the chunk from the seconds it is given.
 */
#include <soxr.h>

#include <stdexcept>
#include <string>

#include "peers.h"

namespace measure {
namespace {

// soxr's own 16-bit interface, without its default dither (no other entry
// dithers, and dither would count as noise).
class SoxrConverter : public Converter {
public:
    SoxrConverter(RatePair rates, unsigned long recipe, std::size_t chunk)
        : chunk_(chunk),
          buffer_(chunk * static_cast<std::size_t>(rates.output / rates.input + 1) + 64) {
        soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
        io.flags |= SOXR_NO_DITHER;
        const soxr_quality_spec_t quality = soxr_quality_spec(recipe, 0);
        // One thread, so the work stays on the calling thread that the timing in speed.cpp
        // measures.
        const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
        soxr_error_t error = nullptr;
        state_ = soxr_create(rates.input, rates.output, 1, &error, &io, &quality, &runtime);
        // soxr reports failure through a non-null message string and success through null.
        if (error != nullptr) throw std::runtime_error(std::string("soxr_create: ") + error);
    }
    ~SoxrConverter() override { soxr_delete(state_); }
    SoxrConverter(const SoxrConverter&) = delete;
    SoxrConverter& operator=(const SoxrConverter&) = delete;

    std::size_t ChunkLength() const override { return chunk_; }

    void Process(const short* input, std::vector<short>& output) override {
        // soxr may hold output back after taking the input: call again with
        // no new input (not the end of input) until nothing more comes.
        std::size_t used = 0;
        for (;;) {
            std::size_t inDone = 0;
            std::size_t outDone = 0;
            // Once the chunk is fully consumed, this passes zero new samples, which lets soxr
            // release output it still holds without marking the end of input.
            const soxr_error_t error = soxr_process(state_, input + used, chunk_ - used, &inDone,
                                                    buffer_.data(), buffer_.size(), &outDone);
            if (error != nullptr) throw std::runtime_error(std::string("soxr_process: ") + error);
            output.insert(output.end(), buffer_.begin(),
                          buffer_.begin() + static_cast<std::ptrdiff_t>(outDone));
            used += inDone;
            if (inDone == 0 && outDone == 0) break;
        }
    }

private:
    std::size_t chunk_;
    std::vector<short> buffer_;
    soxr_t state_ = nullptr;
};

ConverterKind SoxrKind(RatePair rates, unsigned long recipe, const std::string& name) {
    return {name, [rates, recipe](double seconds) {
                return std::make_unique<SoxrConverter>(rates, recipe,
                                                       ChunkSamples(seconds, rates.input));
            }};
}

}  // namespace

std::vector<ConverterKind> SoxrPeers(RatePair rates) {
    return {SoxrKind(rates, SOXR_QQ, "soxr QQ"), SoxrKind(rates, SOXR_LQ, "soxr LQ"),
            SoxrKind(rates, SOXR_MQ, "soxr MQ"), SoxrKind(rates, SOXR_HQ, "soxr HQ"),
            SoxrKind(rates, SOXR_VHQ, "soxr VHQ")};
}

}  // namespace measure
