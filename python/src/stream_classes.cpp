/*
 * Exposes the stream library as velumor.Resampler and velumor.resample. StreamOptions checks the
 * shared keyword arguments into a velumor_stream_config, and Resampler creates its stream from
 * that config. Process handles one chunk: ChunkLayout checks the shape, the output is sized from
 * velumor_stream_max_output, and float input is scaled to int16. The stream then runs, and is
 * finished on the last chunk, with busy_ held and the GIL released; the output is scaled back and
 * trimmed to what was written. resample builds a Resampler for one call and passes the whole
 * signal as its last chunk.
 */
#include "stream_classes.h"

#include <velumor_limits.h>
#include <velumor_stream.h>

#include <pybind11/numpy.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "arguments.h"
#include "coefficient_file.h"
#include "sample_buffers.h"
#include "stream_arguments.h"
#include "stream_layout.h"
#include "typed_objects.h"

namespace py = pybind11;

namespace velumor_python {

namespace {

// The keyword options that Resampler and resample share, checked.
struct StreamOptions {
    // Zeroed, then filled with defaults by velumor_stream_config_init; the constructor only
    // overrides what was given.
    velumor_stream_config config{};
    std::string path;  // config.coefficient_file points into it
    py::object coefficientFile;  // as given, for the repr
    // Taps or factor given for a designed filter: a design the library
    // refuses then refuses them.
    DesignChoice design = DesignChoice::Library;

    // Arguments are checked in order, rates first, so the first bad one is the one reported.
    // channels arrives already checked by the caller.
    StreamOptions(py::handle inputRate, py::handle outputRate, int channels, bool builtin, py::handle frameDuration,
                  py::handle file, py::handle taps, py::handle factor)
        : coefficientFile(py::reinterpret_borrow<py::object>(file)) {
        velumor_stream_config_init(&config, Rate(inputRate, "input_rate"), Rate(outputRate, "output_rate"),
                                   channels);
        // The library refuses it for other rate pairs, with taps or with factor.
        if (builtin) config.filter = VELUMOR_FILTER_BUILTIN;
        // None keeps the frame duration the init call set.
        if (!frameDuration.is_none()) {
            config.frame_duration = PositiveReal(frameDuration, "frame_duration", VELUMOR_MAX_FRAME_DURATION);
        }
        // A file may hold any number of entries; a design has L * G + 1 taps.
        const long long fewestTaps = file.is_none() ? VELUMOR_MIN_TAPS : 1;
        if (!taps.is_none()) {
            config.taps = static_cast<int>(WholeNumber(taps, "taps", fewestTaps, VELUMOR_MAX_TAPS));
        }
        if (!factor.is_none()) {
            config.factor = static_cast<int>(WholeNumber(factor, "factor", 1, VELUMOR_MAX_FACTOR));
        }
        // Set whenever taps or factor is given, with a file or not. ThrowStatus reads it only for
        // VELUMOR_ERROR_DESIGN.
        if (!taps.is_none() || !factor.is_none()) design = DesignChoice::Caller;
        if (!file.is_none()) {
            path = FileSystemPath(file, "coefficient_file");
            if (taps.is_none()) throw py::type_error("a coefficient_file needs taps (its entry count)");
            CheckReadable(path);
            // Valid only while this object lives. Resampler hands options.config to
            // velumor_stream_create within that time, then clears its own copy of the pointer.
            config.coefficient_file = path.c_str();
        }
    }
};

// Scales by 32768, rounds with nearbyint (to nearest, ties to even, in the default rounding mode)
// and saturates at both ends. For example, 0.5 gives 16384; 1.0 gives 32768, which clips to 32767;
// -1.0 gives -32768; and 0.5 / 32768 gives 0.
template <class Real>
void ToInt16(const Real* x, std::size_t count, std::int16_t* y) {
    for (std::size_t i = 0; i < count; ++i) {
        const Real v = x[i] * Real(32768);
        // True only for NaN, which becomes 0; every comparison below would be false for it.
        if (!(v == v)) {
            y[i] = 0;
        } else if (v >= Real(32767)) {
            y[i] = 32767;
        } else if (v <= Real(-32768)) {
            y[i] = -32768;
        } else {
            y[i] = static_cast<std::int16_t>(std::nearbyint(v));
        }
    }
}

// The exact inverse scale: -32768 gives -1.0, and 32767 gives 32767 / 32768, just under 1.
template <class Real>
void FromInt16(const std::int16_t* x, std::size_t count, Real* y) {
    for (std::size_t i = 0; i < count; ++i) y[i] = static_cast<Real>(x[i]) / Real(32768);
}

// Owns one velumor_stream for its lifetime; config_ keeps the settings for the properties and the
// repr.
class Resampler {
public:
    explicit Resampler(const StreamOptions& options)
        : config_(options.config), coefficientFile_(options.coefficientFile) {
        // If creation fails the constructor throws, the object never exists, and the destructor
        // does not run for it.
        const velumor_status status = velumor_stream_create(&options.config, &stream_);
        if (status != VELUMOR_OK) ThrowStatus(status, velumor_error_message(), options.design);
        config_.coefficient_file = nullptr;  // the library read it; the path is not kept
    }
    ~Resampler() { velumor_stream_destroy(stream_); }
    // A copy would destroy the same stream twice. With the copies deleted there is no implicit
    // move either.
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    SamplesResult Process(const SampleInput& input, bool last, const char* argument);
    // Entry for Resampler.process: wraps the Python chunk as a SampleInput, then runs Process.
    SamplesResult ProcessChunk(const Samples& chunk, bool last) {
        const SampleInput input(chunk, "chunk", true);
        return Process(input, last, "chunk");
    }
    void Reset() {
        // Takes busy_ as Process does, so a reset cannot run in the middle of a conversion on
        // another thread.
        BusyGuard guard(busy_, "Resampler");
        const velumor_status status = velumor_stream_reset(stream_);
        if (status != VELUMOR_OK) ThrowStatus(status, velumor_error_message());
        // Cleared only after the library reset succeeded.
        finished_ = false;
    }
    std::string Repr();

    int InputRate() const { return config_.input_rate; }
    int OutputRate() const { return config_.output_rate; }
    int Channels() const { return config_.channels; }
    // latency and offset query the stream without taking busy_.
    std::size_t Latency() const { return velumor_stream_latency(stream_); }
    double Offset() const { return velumor_stream_offset(stream_); }

private:
    std::string FilterText();

    velumor_stream* stream_ = nullptr;
    velumor_stream_config config_;
    py::object coefficientFile_;
    // Set by a successful last chunk and cleared by Reset; only the repr reads it.
    bool finished_ = false;
    std::string designedFilter_;  // described on the first repr: designing takes milliseconds
    // Atomic because another thread can test it while this one converts without the GIL.
    std::atomic<bool> busy_{false};
    // Scratch space for float chunks, reused across calls; int16 chunks leave it untouched.
    std::vector<std::int16_t> floatIn_;   // float chunks as int16
    std::vector<std::int16_t> floatOut_;  // output before it becomes float
};

SamplesResult Resampler::Process(const SampleInput& input, bool last, const char* argument) {
    // Checks the chunk's shape against the stream's channels and gives the frame count and whether
    // the output is 2-D. A raw multichannel buffer gives 2-D output.
    const Layout layout = ChunkLayout(input, config_.channels, argument);
    const auto channels = static_cast<Py_ssize_t>(config_.channels);
    const std::size_t n = layout.frames;
    // Room for the chunk's output, plus what finish can add when this is the last chunk; the array
    // is trimmed afterwards to what was written.
    const std::size_t capacity =
        velumor_stream_max_output(stream_, n) + (last ? velumor_stream_max_output(stream_, 0) : 0);
    std::vector<Py_ssize_t> outShape{static_cast<Py_ssize_t>(capacity)};
    if (layout.twoDimensional) outShape.push_back(channels);

    // The output has the input's dtype, while the stream itself always works on int16.
    const SampleType type = input.Type();
    py::array output;
    if (type == SampleType::Int16) output = py::array_t<std::int16_t>(outShape);
    if (type == SampleType::Float32) output = py::array_t<float>(outShape);
    if (type == SampleType::Float64) output = py::array_t<double>(outShape);
    void* outputData = output.mutable_data();
    const std::size_t values = n * static_cast<std::size_t>(channels);
    const std::size_t outValues = capacity * static_cast<std::size_t>(channels);
    // Resized while the GIL is still held. For int16 input the stream reads the input and writes
    // the output array directly.
    if (type != SampleType::Int16) {
        floatIn_.resize(values);
        floatOut_.resize(outValues);
    }

    // Held until return, across the GIL release, so a second call on this object is refused while
    // this one runs.
    BusyGuard guard(busy_, "Resampler");
    velumor_status status = VELUMOR_OK;
    std::string message;
    std::size_t written = 0;
    {
        // Everything in this block, float scaling included, works on C++ buffers only, so no
        // Python object is used without the GIL.
        py::gil_scoped_release release;
        const std::int16_t* src = input.Int16();
        std::int16_t* dst = static_cast<std::int16_t*>(outputData);
        if (type == SampleType::Float32) ToInt16(static_cast<const float*>(input.Data()), values, floatIn_.data());
        if (type == SampleType::Float64) ToInt16(static_cast<const double*>(input.Data()), values, floatIn_.data());
        if (type != SampleType::Int16) {
            src = floatIn_.data();
            dst = floatOut_.data();
        }
        // An empty chunk passes a null input pointer with n = 0.
        status = velumor_stream_process(stream_, values > 0 ? src : nullptr, n, dst, capacity, &written);
        if (status == VELUMOR_OK && last) {
            std::size_t rest = 0;
            // finish writes after the frames already written: the pointer moves by written *
            // channels values, and the room shrinks by written frames.
            status = velumor_stream_finish(stream_, dst + written * static_cast<std::size_t>(channels),
                                           capacity - written, &rest);
            written += rest;
        }
        // The message is fetched straight after the failing call, before anything else runs.
        if (status != VELUMOR_OK) message = velumor_error_message();
        // Only the written values are scaled back into the float array; int16 output is already in
        // place.
        const std::size_t done = written * static_cast<std::size_t>(channels);
        if (status == VELUMOR_OK && type == SampleType::Float32) {
            FromInt16(dst, done, static_cast<float*>(outputData));
        }
        if (status == VELUMOR_OK && type == SampleType::Float64) {
            FromInt16(dst, done, static_cast<double*>(outputData));
        }
    }
    // Thrown only after the GIL is back, since the exception becomes a Python one.
    if (status != VELUMOR_OK) ThrowStatus(status, message);
    if (last) finished_ = true;
    // Trimmed to the rows written. refcheck can be off because the array has not been handed out
    // yet.
    if (written != capacity) {
        outShape[0] = static_cast<Py_ssize_t>(written);
        output.resize(outShape, false);
    }
    return std::move(output);
}

// Describes the filter for the repr: a coefficient file by its entry count and path, the built-in
// filters by name, and a designed filter by its figures.
std::string Resampler::FilterText() {
    if (!coefficientFile_.is_none()) {
        // os.fspath turns a path-like object into str or bytes, and that value's repr is what is
        // shown.
        const py::object path = py::module_::import("os").attr("fspath")(coefficientFile_);
        std::string text = Counted(config_.taps, "tap") + " from " + py::repr(path).cast<std::string>();
        if (config_.factor != 0) text += " on a " + std::to_string(config_.factor) + "x grid";
        return text;
    }
    if (config_.filter == VELUMOR_FILTER_BUILTIN) return "built-in filter";
    // Computed once and cached. The design runs with no coefficient buffer, only to get its
    // figures.
    if (designedFilter_.empty()) {
        velumor_filter_design figures{};
        // With zero room for coefficients, VELUMOR_ERROR_OUTPUT_SIZE is taken as success and the
        // figures are read; any other failure leaves the plain text.
        const velumor_status status = velumor_design_filter(config_.input_rate, config_.output_rate, config_.taps,
                                                            config_.factor, nullptr, 0, &figures);
        // The stream was built from this design, so it is there to describe.
        designedFilter_ = status == VELUMOR_OK || status == VELUMOR_ERROR_OUTPUT_SIZE
                              ? "designed filter of " + std::to_string(figures.taps) + " taps on a " +
                                    std::to_string(figures.factor) + "x grid"
                              : "designed filter";
    }
    return designedFilter_;
}

// <velumor.Resampler 22050 -> 8000 Hz, 2 channels, designed filter of 18881
// taps on a 160x grid, latency 0 samples>
std::string Resampler::Repr() {
    // The first repr of a designed stream runs the design through FilterText; later reprs reuse
    // its text.
    return "<velumor.Resampler " + std::to_string(config_.input_rate) + " -> " +
           std::to_string(config_.output_rate) + " Hz, " + Counted(config_.channels, "channel") + ", " +
           FilterText() + ", latency " + Counted(static_cast<double>(Latency()), "sample") +
           (finished_ ? ", finished>" : ">");
}

}  // namespace

void BindStreams(py::module_& module) {
    py::class_<Resampler>(module, "Resampler", R"(A stream converter: chunks of any size in, aligned output of exact length out.

Resampler(input_rate, output_rate, channels=1, *, builtin=False,
          frame_duration=None, coefficient_file=None, taps=None, factor=None)

By default every rate pair gets the clean conversion design_filter() designs
for it: a filter run on a grid L times the input rate, both directions, which
keeps tones up to 0.85 x the lower Nyquist frequency at their level and leaves
everything else about 90 dB or more below them (design_filter() reports the
figures).

input_rate, output_rate: whole Hz, MIN_RATE .. MAX_RATE, different.
channels: 1 .. MAX_CHANNELS; chunks are (n, channels), samples along the
    first axis ((n,) too for one channel; a bytes-like holds interleaved
    samples). Pass a channels-first (channels, n) array as its .T.
builtin: True runs DownSampler's and UpSampler's own short filters instead,
    for 22050 -> 8000 and 8000 -> 22050 Hz only (ValueError otherwise, or
    with taps or factor): their output bit for bit, aligned and trimmed;
    faster, and much less clean.
frame_duration: seconds per converter frame, up to MAX_FRAME_DURATION; None picks 20 ms for the
    built-in filters, the design's frame_duration for a designed filter,
    else about 20 ms of whole samples at both rates.
coefficient_file: a coefficient file to use instead (then taps, its entry
    count, is required). With factor, it runs on the fine grid either
    direction (as design_filter() writes it); without, going down only, at
    the input rate as DownSampler runs it.
taps: the file's entries (1 .. MAX_TAPS), or the designed filter's
    factor * G + 1, G even (MIN_TAPS .. MAX_TAPS; None chooses).
factor: L of the fine grid, 1 .. MAX_FACTOR: the file's (required going
    up), or the designed filter's (None chooses).

The output does not depend on how the input is cut into chunks; sample m of
the output stands for the input at time m / output_rate; after the last chunk
each channel has round(n * output_rate / input_rate) samples for n input
samples; channel c is what a mono stream of channel c gives.
The GIL is released while converting. One object serves one stream on one
thread at a time; a call while another thread converts raises velumor.Error.)")
        .def(py::init([](const Integer& inputRate, const Integer& outputRate, const Integer& channels, bool builtin,
                         const OptionalReal& frameDuration, const OptionalPath& coefficientFile,
                         const OptionalInteger& taps, const OptionalInteger& factor) {
                 // Resampler takes channels as an argument, whereas resample reads the count from
                 // the signal's shape.
                 const int c = static_cast<int>(WholeNumber(channels, "channels", 1, VELUMOR_MAX_CHANNELS));
                 const StreamOptions options(inputRate, outputRate, c, builtin, frameDuration, coefficientFile, taps,
                                             factor);
                 // Returned as a unique_ptr, since Resampler can be neither copied nor moved.
                 return std::make_unique<Resampler>(options);
             }),
             py::arg("input_rate"), py::arg("output_rate"), py::arg("channels") = 1, py::kw_only(),
             py::arg("builtin").noconvert() = false, py::arg("frame_duration") = py::none(),
             py::arg("coefficient_file") = py::none(), py::arg("taps") = py::none(), py::arg("factor") = py::none())
        .def("process", &Resampler::ProcessChunk, py::arg("chunk"), py::kw_only(), py::arg("last") = false,
             R"(Converts the next chunk of the stream and returns the output it completes.

chunk: n samples per channel, shape (n,) or (n, channels), n >= 0; int16, or
    float32/float64 in [-1, 1] (scaled by 32768, rounded to nearest, clipped).
    C-contiguous buffers are read in place.
last: True for the stream's last chunk (it may be empty): the rest of the
    output follows, and the stream takes no more calls (velumor.Error).
Returns the output, of the chunk's dtype, shape (m,) or (m, channels).)")
        .def("reset", &Resampler::Reset,
             R"(Makes the stream as new, finished or not: the input it holds and the output it
owes are dropped, and the next chunk converts as a new Resampler's first would.
For a stream cut off to start another (a caller interrupting speech); it
allocates nothing.)")
        .def_property_readonly("latency", &Resampler::Latency,
                               "Output samples (per channel) held back: the input taken stands for this many\n"
                               "more output samples than have been returned.")
        .def_property_readonly("offset", &Resampler::Offset,
                               "How far the output lies from its exact alignment, in output samples (positive:\n"
                               "late). 0.0 for designed and built-in filters; only a coefficient file going up\n"
                               "whose taps // factor is odd can leave a fraction of a sample.")
        .def_property_readonly("input_rate", &Resampler::InputRate, "Input rate, Hz.")
        .def_property_readonly("output_rate", &Resampler::OutputRate, "Output rate, Hz.")
        .def_property_readonly("channels", &Resampler::Channels, "Interleaved channels.")
        .def("__repr__", &Resampler::Repr);

    // builtin is noconvert, so it must be a bool, not an int such as 1. resample makes a Resampler
    // for this call only and passes x as its one and last chunk, so the result is what process(x,
    // last=True) gives on a new stream.
    module.def(
        "resample",
        [](const Samples& x, const Integer& inputRate, const Integer& outputRate, bool builtin,
           const OptionalReal& frameDuration, const OptionalPath& coefficientFile, const OptionalInteger& taps,
           const OptionalInteger& factor) {
            // Built first, because ChannelsOf reads its shape and StreamOptions needs the channel
            // count.
            const SampleInput input(x, "x", true);
            const StreamOptions options(inputRate, outputRate, ChannelsOf(input, "x"), builtin, frameDuration,
                                        coefficientFile, taps, factor);
            // Lives on the stack, so the stream is destroyed when the lambda returns or throws.
            Resampler stream(options);
            return stream.Process(input, true, "x");
        },
        py::arg("x"), py::arg("input_rate"), py::arg("output_rate"), py::kw_only(),
        py::arg("builtin").noconvert() = false, py::arg("frame_duration") = py::none(), py::arg("coefficient_file") = py::none(),
        py::arg("taps") = py::none(), py::arg("factor") = py::none(),
        R"(Converts a whole signal: what one Resampler gives for x as its only chunk.

x: shape (n,) or (n, channels), samples along the first axis and 1 ..
    MAX_CHANNELS channels along the last (pass a channels-first array as
    x.T); int16, or float32/float64 in [-1, 1].
input_rate, output_rate: whole Hz. Options as for Resampler: by default the
clean designed conversion for every pair; builtin=True for the frame classes'
own 22050 <-> 8000 Hz filters, bit for bit.
Returns round(n * output_rate / input_rate) samples per channel, aligned with
x, of x's dtype and dimensions. The GIL is released while converting.)");

}

}  // namespace velumor_python
