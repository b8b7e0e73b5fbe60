/*
 * Matches a chunk's shape to the stream's channel count (ChunkLayout), or reads the channel count
 * off a whole signal's shape (ChannelsOf). A shape that fits neither raises ValueError through
 * WrongLayout. WrongLayout names the expected shape and adds a .T hint when a 2-D array looks
 * channels-first.
 */
#include "stream_layout.h"

#include <velumor_limits.h>

#include <pybind11/pybind11.h>

#include <string>
#include <vector>

namespace py = pybind11;

namespace velumor_python {

namespace {

// channels 0: any count the library takes.
[[noreturn]] void WrongLayout(const std::vector<Py_ssize_t>& shape, int channels, const char* argument) {
    std::string expected;
    if (channels == 0) {
        expected = "(n,) or (n, channels), samples along the first axis and 1 .. " +
                   std::to_string(VELUMOR_MAX_CHANNELS) + " channels along the last";
    } else {
        const std::string c = std::to_string(channels);
        expected = (channels == 1 ? "(n,) or (n, 1)" : "(n, " + c + ")") +
                   std::string(", i.e. (n, channels) with samples along the first axis");
    }
    std::string message = std::string(argument) + ": expected shape " + expected + ", got " + ShapeText(shape);
    if (shape.size() == 2) {
        const Py_ssize_t first = shape[0];
        const Py_ssize_t last = shape[1];
        // With channels unknown, a first axis of 1 .. MAX_CHANNELS shorter than the last looks
        // channels-first: (2, 48000) hints shape (48000, 2). With 2 channels known, (2, 1000)
        // hints, but (2, 2) does not.
        const bool channelsFirst = channels == 0 ? first >= 1 && first <= VELUMOR_MAX_CHANNELS && last > first
                                                 : first == channels && last != channels;
        if (channelsFirst) {
            message += "; it looks channels-first: pass " + std::string(argument) + ".T (shape " +
                       ShapeText({last, first}) + ")";
        }
    }
    throw py::value_error(message);
}

}  // namespace

Layout ChunkLayout(const SampleInput& input, int channels, const char* argument) {
    const std::vector<Py_ssize_t>& shape = input.Shape();
    const auto c = static_cast<Py_ssize_t>(channels);
    if (input.Raw()) {
        // Raw buffers hold interleaved values: 8 values with 2 channels are 4 frames, while 7
        // raise ValueError.
        if (input.Count() % c != 0) {
            throw py::value_error(std::string(argument) + ": " + std::to_string(input.Count()) +
                                  " samples are not a whole number of " + std::to_string(channels) +
                                  "-channel frames");
        }
        // channels > 1 makes the output for a raw buffer 2-D.
        return {static_cast<std::size_t>(input.Count() / c), channels > 1};
    }
    // A 1-D shape fits one channel only; (n, 1) fits one channel through the next test.
    if (shape.size() == 1 && channels == 1) return {static_cast<std::size_t>(shape[0]), false};
    if (shape.size() == 2 && shape[1] == c) return {static_cast<std::size_t>(shape[0]), true};
    WrongLayout(shape, channels, argument);
}

int ChannelsOf(const SampleInput& input, const char* argument) {
    const std::vector<Py_ssize_t>& shape = input.Shape();
    if (input.Raw() || shape.size() == 1) return 1;
    // A second axis of 0, or one beyond MAX_CHANNELS, falls through to the error.
    if (shape.size() == 2 && shape[1] >= 1 && shape[1] <= VELUMOR_MAX_CHANNELS) return static_cast<int>(shape[1]);
    WrongLayout(shape, 0, argument);
}

}  // namespace velumor_python
