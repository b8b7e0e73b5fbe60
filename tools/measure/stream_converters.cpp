/*
 * Adapts the stream library's C stream to the measurement Converter interface, and reports the
 * filter design the library picks for a rate pair. StreamConverter returns a named factory whose
 * lambda builds a StreamChunks for a chunk duration. Each StreamChunks owns one mono stream and a
 * scratch buffer sized in its constructor, and Process appends each chunk's output to the caller's
 * vector. DesignOf asks the library for a design without giving it a coefficient array.
 */
#include "stream_converters.h"

#include <cmath>
#include <memory>
#include <stdexcept>

namespace measure {
namespace {

// Rounds to the nearest whole hertz, so 7999.6 gives 8000; the stream calls here take integer
// rates.
int Hz(double rate) { return static_cast<int>(std::lround(rate)); }

struct StreamDeleter {
    void operator()(velumor_stream* stream) const { velumor_stream_destroy(stream); }
};

class StreamChunks : public Converter {
public:
    StreamChunks(RatePair rates, velumor_filter filter, std::size_t chunk) : chunk_(chunk) {
        velumor_stream_config config;
        velumor_stream_config_init(&config, Hz(rates.input), Hz(rates.output), 1);
        config.filter = filter;
        velumor_stream* made = nullptr;
        if (velumor_stream_create(&config, &made) != VELUMOR_OK) {
            throw std::runtime_error(std::string("velumor_stream_create: ") + velumor_error_message());
        }
        stream_.reset(made);
        // Sized for the larger of the two maxima the library reports, for a full chunk and for
        // zero input samples, so Process can pass the whole buffer as capacity.
        buffer_.resize(std::max(velumor_stream_max_output(made, chunk),
                                velumor_stream_max_output(made, 0)));
    }

    std::size_t ChunkLength() const override { return chunk_; }

    void Process(const short* input, std::vector<short>& output) override {
        std::size_t got = 0;
        // Each call hands over exactly chunk_ input samples; got is how many entries of buffer_
        // the library filled, and only those are appended.
        if (velumor_stream_process(stream_.get(), input, chunk_, buffer_.data(), buffer_.size(),
                                   &got) != VELUMOR_OK) {
            throw std::runtime_error(std::string("velumor_stream_process: ") + velumor_error_message());
        }
        output.insert(output.end(), buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(got));
    }

private:
    std::size_t chunk_;
    std::unique_ptr<velumor_stream, StreamDeleter> stream_;
    std::vector<std::int16_t> buffer_;
};

}  // namespace

ConverterKind StreamConverter(RatePair rates, velumor_filter filter) {
    const char* name = filter == VELUMOR_FILTER_BUILTIN ? "Velumor built-in" : "Velumor designed";
    // rates and filter are captured by value, so the factory keeps working after this returns; the
    // chunk length is ChunkSamples(seconds, rates.input).
    return {name, [rates, filter](double seconds) {
                return std::make_unique<StreamChunks>(rates, filter, ChunkSamples(seconds, rates.input));
            }};
}

velumor_filter_design DesignOf(RatePair rates) {
    velumor_filter_design design{};
    const velumor_status status =
        velumor_design_filter(Hz(rates.input), Hz(rates.output), 0, 0, nullptr, 0, &design);
    // Without an array the call reports the design and asks for room.
    if (status != VELUMOR_OK && status != VELUMOR_ERROR_OUTPUT_SIZE) {
        throw std::runtime_error(std::string("velumor_design_filter: ") + velumor_error_message());
    }
    // Only OK and OUTPUT_SIZE reach this line; every other status has thrown.
    return design;
}

}  // namespace measure
