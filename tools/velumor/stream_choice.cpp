/*
 * Turns the convert command's filter options into a StreamRecipe for each rate pair and wraps the
 * library's stream as ToolStream. StreamChooser caches recipes by (input, output) rate pair.
 * Making a recipe checks the option combinations and writes a description of the filter. It then
 * builds a one-channel ToolStream once, so the library's own checks fail at choice time rather
 * than mid-conversion. ToolStream turns failing library statuses into UsageError or IoError,
 * naming the tool's options where the status concerns one.
 */
#include "stream_choice.h"

#include <cstdio>

#include "errors.h"

namespace velumor_tool {
namespace {

std::string Rates(int inputRate, int outputRate) {
    return std::to_string(inputRate) + " -> " + std::to_string(outputRate) + " Hz";
}

// What the whole conversion does, as the library reports it for its design.
std::string DescribeDesign(const StreamRecipe& r) {
    velumor_filter_design d{};
    const velumor_status status =
        velumor_design_filter(r.inputRate, r.outputRate, r.options.taps.value_or(0),
                              r.options.factor.value_or(0), nullptr, 0, &d);
    // VELUMOR_ERROR_OUTPUT_SIZE is treated like success because d is still read here. Any other
    // status yields the plain phrase, and the error is left to the stream that Make builds
    // afterwards.
    if (status != VELUMOR_OK && status != VELUMOR_ERROR_OUTPUT_SIZE) return "designed filter";
    char text[256];
    // snprintf cuts the text at 255 characters rather than overflowing the buffer.
    std::snprintf(text, sizeof text,
                  "designed filter, %d taps on a %dx grid; tones to %.0f Hz within +/-%.2f dB, "
                  "every other component %.1f dB or lower",
                  d.taps, d.factor, d.passband_edge_hz, d.passband_deviation_db,
                  d.worst_component_db);
    return text;
}

// The library's messages name its configuration; the tool's, its options.
[[noreturn]] void ThrowFor(velumor_status status, const StreamRecipe& r) {
    const std::string message = velumor_error_message();
    switch (status) {
        case VELUMOR_ERROR_FILE:
            throw IoError(message);
        case VELUMOR_ERROR_MEMORY:
            throw IoError("out of memory");
        case VELUMOR_ERROR_DESIGN:
            throw UsageError("--" + message);  // "taps N: ..."
        case VELUMOR_ERROR_FRAME:
            // A frame error blames --frame when it was given; otherwise it names the output rate.
            if (r.options.frameSeconds) throw UsageError("--frame: " + message);
            throw UsageError("--rate " + std::to_string(r.outputRate) + ": " + message);
        default:
            throw UsageError(message);
    }
}

}  // namespace

velumor_stream_config StreamRecipe::Config(int channels) const {
    velumor_stream_config config;
    velumor_stream_config_init(&config, inputRate, outputRate, channels);
    config.filter = options.builtin ? VELUMOR_FILTER_BUILTIN : VELUMOR_FILTER_DESIGNED;
    config.frame_duration = options.frameSeconds.value_or(0.0);
    // The pointer points into this recipe's options.file, so the config is usable only while the
    // recipe lives.
    config.coefficient_file = options.file ? options.file->c_str() : nullptr;
    config.taps = options.taps.value_or(0);
    config.factor = options.factor.value_or(0);
    return config;
}

const StreamRecipe& StreamChooser::Choose(int inputRate, int outputRate) {
    const auto key = std::make_pair(inputRate, outputRate);
    auto it = recipes_.find(key);
    // Make runs only on the first request for a pair. If it throws, nothing is stored, and a later
    // call tries again. References returned earlier stay valid, because std::map insertion does
    // not move existing entries.
    if (it == recipes_.end()) it = recipes_.emplace(key, Make(inputRate, outputRate)).first;
    return it->second;
}

StreamRecipe StreamChooser::Make(int inputRate, int outputRate) {
    StreamRecipe r;
    r.inputRate = inputRate;
    r.outputRate = outputRate;
    r.options = options_;
    // Equal rates count as not converting up.
    const bool up = outputRate > inputRate;
    const std::string rates = Rates(inputRate, outputRate);
    if (options_.file) {
        if (!options_.taps) throw UsageError("--filter: needs --taps N, the coefficients to use");
        // Only upward conversion requires a factor with a coefficient file.
        if (up && !options_.factor) {
            throw UsageError("--filter: converting up (" + rates + ") needs --factor L too");
        }
        r.description = rates + ": coefficient file " + *options_.file + ", " +
                        std::to_string(*options_.taps) + " taps" +
                        (options_.factor ? ", factor " + std::to_string(*options_.factor) : "");
    } else if (options_.builtin) {
        // Measured end to end by scripts/quality.sh (docs/quality.md).
        r.description = rates + ": built-in " +
                        std::string(up ? "145-tap filter, factor 8; tones to 3400 Hz within "
                                         "+/-0.09 dB, every other component -19.6 dB or lower"
                                       : "35-tap filter; tones to 3400 Hz within +/-1.35 dB, every "
                                         "other component -29.0 dB or lower, aliases -28.8 dB");
    } else {
        r.description = rates + ": " + DescribeDesign(r);
    }
    // Built and destroyed at once; if the library rejects the config, the constructor throws
    // through ThrowFor.
    const ToolStream check(r, 1);  // everything else the library checks
    return r;
}

ToolStream::ToolStream(const StreamRecipe& recipe, int channels) {
    const velumor_stream_config config = recipe.Config(channels);
    const velumor_status status = velumor_stream_create(&config, &stream_);
    if (status != VELUMOR_OK) ThrowFor(status, recipe);
}

std::size_t ToolStream::Process(const short* input, std::size_t frames, short* output,
                                std::size_t capacity) {
    std::size_t got = 0;
    if (velumor_stream_process(stream_, input, frames, output, capacity, &got) != VELUMOR_OK) {
        // Any failing status during processing becomes an IoError, whatever its cause.
        throw IoError(std::string("conversion: ") + velumor_error_message());
    }
    return got;
}

std::size_t ToolStream::Finish(short* output, std::size_t capacity) {
    std::size_t got = 0;
    if (velumor_stream_finish(stream_, output, capacity, &got) != VELUMOR_OK) {
        throw IoError(std::string("conversion: ") + velumor_error_message());
    }
    return got;
}

}  // namespace velumor_tool
