/*
 * Binds the library's frame converters CDownSampler and CUpSampler to Python as DownSampler and
 * UpSampler. MakeDown and MakeUp check the duration, rates, taps, factor and file, and compute
 * both frame lengths before building the converter, so bad settings become Python exceptions
 * instead of reaching the library's constructors. Each FrameClass holds the converter, the
 * Settings it was built from, its class name and a busy flag. Convert checks the frames and out
 * buffers, copies a batch's input when it overlaps the output, then runs Conversion frame by frame
 * with the GIL released under a BusyGuard. DefineCommon gives both classes convert, the shared
 * properties and repr.
 */
#include "frame_classes.h"

#include <velumor.h>
#include <velumor_limits.h>

#include <pybind11/numpy.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "arguments.h"
#include "coefficient_file.h"
#include "sample_buffers.h"
#include "typed_objects.h"

namespace py = pybind11;

namespace velumor_python {

namespace {

// The grid the upsampler allocates (and zeroes) holds factor x input samples
// a frame: limited so that no argument exhausts the machine's memory.
constexpr long long kMaxGridSamples = 1LL << 26;

// Samples per frame as the library counts them (trunc(duration * rate + 0.1f)
// in double), refused when the frame would be empty. Durations and rates
// within their limits make at most ten million samples.
int FrameLength(float duration, float rate, double givenDuration) {
    // For 0.02 s the float duration is slightly under 0.02, so 0.02 * 22050 comes to about
    // 440.99999; adding 0.1 gives 441.09999, truncated to 441, while 8000 Hz gives 160. Without
    // the 0.1 the first would truncate to 440.
    const double samples = static_cast<double>(duration) * static_cast<double>(rate) + static_cast<double>(0.1f);
    // Written as a negation so that NaN is refused too; 0.00001 s at 8000 Hz gives 0.08 + 0.1 =
    // 0.18, which is refused.
    if (!(samples >= 1.0)) {
        throw py::value_error("frame_duration: " + NumberText(givenDuration) + " s at " +
                              NumberText(static_cast<double>(rate)) + " Hz holds no sample");
    }
    return static_cast<int>(samples);
}

double FrameDuration(py::handle value) {
    return PositiveReal(value, "frame_duration", VELUMOR_MAX_FRAME_DURATION);
}

double FrameRate(py::handle value, const char* argument) {
    return RealInRange(value, argument, VELUMOR_MIN_RATE, VELUMOR_MAX_RATE);
}

// The converters take floats, so the double is narrowed first and checked after; a value that
// becomes infinite or rounds to zero as a float is refused here, even if it passed as a double.
float FloatArgument(double value, const char* argument) {
    const float x = static_cast<float>(value);
    if (!std::isfinite(x) || x <= 0.0f) {
        throw py::value_error(std::string(argument) + ": " + NumberText(value) + " is out of range");
    }
    return x;
}

// What one converter was built from, for the properties and repr.
struct Settings {
    // The doubles keep the values as the caller gave them, so the properties and repr show those
    // and not their float roundings.
    double frameDuration = 0.0;
    double inputRate = 0.0;
    double outputRate = 0.0;
    int taps = 0;
    // Stays 1 for a DownSampler, which has no factor.
    int factor = 1;
    // The caller's own object (str, bytes or PathLike), kept for repr; None marks the built-in
    // filter.
    py::object coefficientFile = py::none();
};

template <class Converter>
struct FrameClass {
    // Points to a string literal, used in repr and in BusyGuard's message.
    const char* name;
    Settings settings;
    std::unique_ptr<Converter> converter;
    // Set by BusyGuard while a Convert call runs. The atomic also makes FrameClass non-copyable,
    // so it is built in place through unique_ptr factories.
    std::atomic<bool> busy{false};

    Int16Result Convert(const Int16Buffer& frames, const OptionalInt16Buffer& out);
};

template <class Converter>
Int16Result FrameClass<Converter>::Convert(const Int16Buffer& frames, const OptionalInt16Buffer& out) {
    const Py_ssize_t inLength = converter->InputLength;
    const Py_ssize_t outLength = converter->OutputLength;
    SampleInput input(frames, "frames", false);
    const std::vector<Py_ssize_t>& shape = input.Shape();
    // A 2-D array counts as a batch only when its rows hold exactly one frame; a square (inLength,
    // inLength) array is taken as inLength frames.
    const bool batch = shape.size() == 2 && shape[1] == inLength;
    if (!batch && !(shape.size() == 1 && shape[0] == inLength)) {
        std::string message = "frames: expected shape (" + std::to_string(inLength) + ",) or (n, " +
                              std::to_string(inLength) + "), got " + ShapeText(shape);
        // A batch with the frames along the last axis, as column stacks give.
        if (shape.size() == 2 && shape[0] == inLength) {
            message += "; the frames lie along the last axis: pass frames.T";
        }
        throw py::value_error(message);
    }
    const Py_ssize_t count = batch ? shape[0] : 1;
    const std::vector<Py_ssize_t> outShape =
        batch ? std::vector<Py_ssize_t>{count, outLength} : std::vector<Py_ssize_t>{outLength};

    py::object result;
    std::int16_t* dst = nullptr;
    std::optional<SampleOutput> given;
    if (out.is_none()) {
        py::array_t<std::int16_t> array(outShape);
        dst = array.mutable_data();
        result = std::move(array);
    } else {
        given.emplace(out, "out");
        // When Raw() holds, only the element count must equal count * outLength; otherwise the
        // shape must match exactly, e.g. (3, 441) for three UpSampler frames at 0.02 s.
        const bool fits = given->Raw() ? given->Count() == count * outLength : given->Shape() == outShape;
        if (!fits) {
            throw py::value_error("out: expected shape " + ShapeText(outShape) + ", got " +
                                  ShapeText(given->Shape()));
        }
        dst = given->Data();
        // The caller's own object is returned, so convert(x, out=buf) returns buf.
        result = py::reinterpret_borrow<py::object>(out);
    }

    const std::int16_t* src = input.Int16();
    std::vector<std::int16_t> copy;
    // One frame may share its buffer with its output (the library reads a
    // frame before it writes); later frames of a batch must not be
    // overwritten by earlier outputs.
    if (count > 1 && Overlap(src, static_cast<std::size_t>(count * inLength) * 2, dst,
                             static_cast<std::size_t>(count * outLength) * 2)) {
        // The copy is made while the GIL is held, before any output is written; the sizes passed
        // to Overlap above are byte counts, two per int16 sample.
        copy.assign(src, src + count * inLength);
        src = copy.data();
    }
    // The guard is taken with the GIL held, so its error can be raised. It is declared before the
    // release, so the GIL is retaken before the busy flag is cleared on the way out.
    BusyGuard guard(busy, name);
    py::gil_scoped_release release;
    for (Py_ssize_t i = 0; i < count; ++i) {
        // Frame i reads from offset i * inLength and writes at i * outLength, keeping the stream's
        // order for the converter's state.
        converter->Conversion(src + i * inLength, dst + i * outLength);
    }
    return result;
}

using Down = FrameClass<CDownSampler>;
using Up = FrameClass<CUpSampler>;

// Never returns; it always throws TypeError.
[[noreturn]] void FileArgumentsAlone(const char* className, const char* arguments, const char* pair) {
    throw py::type_error(std::string(className) + ": " + arguments +
                         " go with a coefficient_file; without one the built-in " + pair + " Hz filter is used");
}

std::unique_ptr<Down> MakeDown(const Real& durationArgument, const OptionalReal& inputRate,
                               const OptionalReal& outputRate, const OptionalInteger& taps,
                               const OptionalPath& coefficientFile) {
    auto d = std::make_unique<Down>();
    d->name = "DownSampler";
    Settings& s = d->settings;
    const double frameDuration = FrameDuration(durationArgument);
    s.frameDuration = frameDuration;
    const float duration = FloatArgument(frameDuration, "frame_duration");
    // With no file, any rate or taps argument is an error rather than being silently ignored,
    // since the built-in filter fixes 22050 -> 8000.
    if (coefficientFile.is_none()) {
        if (!inputRate.is_none() || !outputRate.is_none() || !taps.is_none()) {
            FileArgumentsAlone("DownSampler", "input_rate, output_rate and taps", "22050 -> 8000");
        }
        s.inputRate = 22050.0;
        s.outputRate = 8000.0;
        FrameLength(duration, 22050.0f, frameDuration);
        FrameLength(duration, 8000.0f, frameDuration);
        d->converter = std::make_unique<CDownSampler>(duration);
        // The tap count is read back from the converter, not assumed.
        s.taps = d->converter->TapCount;
        return d;
    }
    const std::string path = FileSystemPath(coefficientFile, "coefficient_file");
    // A file needs taps, but the rates may default to 22050 and 8000.
    if (taps.is_none()) throw py::type_error("DownSampler: a coefficient_file needs taps (its entry count)");
    s.inputRate = inputRate.is_none() ? 22050.0 : FrameRate(inputRate, "input_rate");
    s.outputRate = outputRate.is_none() ? 8000.0 : FrameRate(outputRate, "output_rate");
    s.taps = static_cast<int>(WholeNumber(taps, "taps", 1, VELUMOR_MAX_TAPS));
    const float in = FloatArgument(s.inputRate, "input_rate");
    const float out = FloatArgument(s.outputRate, "output_rate");
    // The check is made on the float values the converter receives; equal rates are refused as
    // well.
    if (!(in > out)) {
        throw py::value_error("DownSampler converts to a lower rate, not " + NumberText(s.inputRate) + " -> " +
                              NumberText(s.outputRate) + " Hz (UpSampler converts up)");
    }
    FrameLength(duration, in, frameDuration);
    FrameLength(duration, out, frameDuration);
    // The file is checked before the converter is built from it.
    CheckReadable(path);
    // Stored only once every check has passed.
    s.coefficientFile = coefficientFile;
    d->converter = std::make_unique<CDownSampler>(duration, in, out, s.taps, path.c_str());
    return d;
}

std::unique_ptr<Up> MakeUp(const Real& durationArgument, const OptionalReal& inputRate, const OptionalReal& outputRate,
                           const OptionalInteger& factor, const OptionalInteger& taps,
                           const OptionalPath& coefficientFile) {
    auto u = std::make_unique<Up>();
    u->name = "UpSampler";
    Settings& s = u->settings;
    const double frameDuration = FrameDuration(durationArgument);
    s.frameDuration = frameDuration;
    const float duration = FloatArgument(frameDuration, "frame_duration");
    if (coefficientFile.is_none()) {
        if (!inputRate.is_none() || !outputRate.is_none() || !taps.is_none() || !factor.is_none()) {
            FileArgumentsAlone("UpSampler", "input_rate, output_rate, factor and taps", "8000 -> 22050");
        }
        s.inputRate = 8000.0;
        s.outputRate = 22050.0;
        FrameLength(duration, 8000.0f, frameDuration);
        FrameLength(duration, 22050.0f, frameDuration);
        u->converter = std::make_unique<CUpSampler>(duration);
        s.taps = u->converter->TapCount;
        s.factor = u->converter->Factor;
        return u;
    }
    const std::string path = FileSystemPath(coefficientFile, "coefficient_file");
    if (taps.is_none() || factor.is_none()) {
        throw py::type_error("UpSampler: a coefficient_file needs factor and taps (its entry count)");
    }
    s.inputRate = inputRate.is_none() ? 8000.0 : FrameRate(inputRate, "input_rate");
    s.outputRate = outputRate.is_none() ? 22050.0 : FrameRate(outputRate, "output_rate");
    s.factor = static_cast<int>(WholeNumber(factor, "factor", 1, VELUMOR_MAX_FACTOR));
    // The lower bound is the factor itself. For factor 8 and 145 entries, the centre 8 * (145 //
    // 8) + 1 = 145 are used.
    s.taps = static_cast<int>(WholeNumber(taps, "taps", s.factor, VELUMOR_MAX_TAPS));
    const float in = FloatArgument(s.inputRate, "input_rate");
    const float out = FloatArgument(s.outputRate, "output_rate");
    if (!(in < out)) {
        throw py::value_error("UpSampler converts to a higher rate, not " + NumberText(s.inputRate) + " -> " +
                              NumberText(s.outputRate) + " Hz (DownSampler converts down)");
    }
    const int inLength = FrameLength(duration, in, frameDuration);
    FrameLength(duration, out, frameDuration);
    // Computed in long long so that the product cannot overflow int. For factor 8 and 160 input
    // samples, 1280 is far under 2^26 = 67108864.
    if (static_cast<long long>(s.factor) * inLength > kMaxGridSamples) {
        throw py::value_error("factor: " + std::to_string(s.factor) + " x " + std::to_string(inLength) +
                              " input samples a frame is more than " + std::to_string(kMaxGridSamples));
    }
    CheckReadable(path);
    s.coefficientFile = coefficientFile;
    u->converter = std::make_unique<CUpSampler>(duration, in, out, s.factor, s.taps, path.c_str());
    return u;
}

// <velumor.UpSampler 8000 -> 22050 Hz, built-in filter of 145 taps, factor 8,
// delay 9 input samples, 0.02 s frames: 160 -> 441 samples>
template <class Class>
std::string Repr(const Class& c) {
    const Settings& s = c.settings;
    const auto& converter = *c.converter;
    std::string text = std::string("<velumor.") + c.name + " " + NumberText(s.inputRate) + " -> " +
                       NumberText(s.outputRate) + " Hz, ";
    if (s.coefficientFile.is_none()) {
        text += "built-in filter of " + Counted(converter.TapCount, "tap");
    } else {
        // os.fspath turns a PathLike into str or bytes, and repr then quotes it.
        const py::object path = py::module_::import("os").attr("fspath")(s.coefficientFile);
        text += Counted(converter.TapCount, "tap") + " from " + py::repr(path).template cast<std::string>();
    }
    if constexpr (std::is_same_v<Class, Up>) {
        text += ", factor " + std::to_string(converter.Factor) + ", delay " +
                Counted((converter.Span - 1) / 2.0, "input sample");
    }
    return text + ", " + NumberText(s.frameDuration) + " s frames: " + std::to_string(converter.InputLength) +
           " -> " + Counted(converter.OutputLength, "sample") + ">";
}

const char* const kConvertDoc = R"(Converts frames, in stream order.

frames: int16 samples, shape (input_length,) for one frame or
    (n, input_length) for n consecutive frames of the stream, one per row; any C-contiguous
    int16 buffer (numpy array, bytes, bytearray, memoryview of format 'h') is
    read in place, a strided one copied. Other dtypes raise TypeError, other
    shapes ValueError.
out: optional int16 array of shape (output_length,) or (n, output_length),
    C-contiguous and writable, that receives the output (no allocation); it
    may share memory with frames.
Returns the output: out when given, else a new int16 array.

Bit for bit the output of the library's Conversion(), frame after frame. The
GIL is released while converting. One object serves one stream on one thread
at a time; a call while another thread converts raises velumor.Error.)";

// Lengths and taps are read from the converter, while rates and duration come from Settings as the
// caller gave them.
template <class Class>
void DefineCommon(py::class_<Class>& cls) {
    cls.def("convert", &Class::Convert, py::arg("frames"), py::kw_only(), py::arg("out") = py::none(), kConvertDoc)
        .def_property_readonly(
            "input_length", [](const Class& c) { return c.converter->InputLength; },
            "Input samples per frame.")
        .def_property_readonly(
            "output_length", [](const Class& c) { return c.converter->OutputLength; },
            "Output samples per frame.")
        .def_property_readonly(
            "frame_duration", [](const Class& c) { return c.settings.frameDuration; }, "Seconds per frame.")
        .def_property_readonly(
            "input_rate", [](const Class& c) { return c.settings.inputRate; }, "Input rate, Hz.")
        .def_property_readonly(
            "output_rate", [](const Class& c) { return c.settings.outputRate; }, "Output rate, Hz.")
        .def_property_readonly(
            "taps", [](const Class& c) { return c.converter->TapCount; }, "Filter coefficients in use.")
        .def("__repr__", &Repr<Class>);
}

}  // namespace

void BindFrameClasses(py::module_& module) {
    py::class_<Down> down(module, "DownSampler", R"(Frame-by-frame downsampler, bit-exact: the library's CDownSampler.

DownSampler(frame_duration) converts 22050 Hz to 8000 Hz with the built-in
35-tap filter; DownSampler(frame_duration, input_rate=..., output_rate=...,
taps=..., coefficient_file=...) any higher rate to a lower one with the first
`taps` coefficients of a coefficient file.

frame_duration: seconds per frame, > 0 and <= MAX_FRAME_DURATION; samples per
    frame are trunc(frame_duration * rate + 0.1) (0.02 s: 441 in, 160 out).
input_rate, output_rate: Hz, MIN_RATE .. MAX_RATE, input_rate > output_rate
    (default 22050, 8000).
taps: coefficients read from the file, 1 .. MAX_TAPS.
coefficient_file: path (str, bytes or os.PathLike) of a coefficient file;
    one that cannot be read raises FileNotFoundError or another OSError.

No delay; the first output of each frame is its first input sample, and the
last few outputs of each frame see zeros past its end.
Threading: one object serves one stream on one thread at a time.)");
    // py::init with a factory that returns unique_ptr, so the checks in MakeDown run before any
    // object exists.
    down.def(py::init(&MakeDown), py::arg("frame_duration"), py::arg("input_rate") = py::none(),
             py::arg("output_rate") = py::none(), py::arg("taps") = py::none(),
             py::arg("coefficient_file") = py::none());
    DefineCommon(down);

    py::class_<Up> up(module, "UpSampler", R"(Frame-by-frame upsampler, bit-exact: the library's CUpSampler.

UpSampler(frame_duration) converts 8000 Hz to 22050 Hz with the built-in
145-tap polyphase filter (factor 8); UpSampler(frame_duration, input_rate=...,
output_rate=..., factor=..., taps=..., coefficient_file=...) any lower rate to
a higher one with a coefficient file of `taps` entries for factor L.

frame_duration: seconds per frame, > 0 and <= MAX_FRAME_DURATION; samples per
    frame are trunc(frame_duration * rate + 0.1) (0.02 s: 160 in, 441 out).
input_rate, output_rate: Hz, MIN_RATE .. MAX_RATE, input_rate < output_rate
    (default 8000, 22050).
factor: upsampling factor L, 1 .. MAX_FACTOR.
taps: entries the file holds, factor .. MAX_TAPS; the centre L * (N // L) + 1
    of N entries are used.
coefficient_file: path (str, bytes or os.PathLike) of a coefficient file;
    one that cannot be read raises FileNotFoundError or another OSError.

The output is delayed by `delay` input samples (9 with the built-in filter).
Threading: one object serves one stream on one thread at a time.)");
    up.def(py::init(&MakeUp), py::arg("frame_duration"), py::arg("input_rate") = py::none(),
           py::arg("output_rate") = py::none(), py::arg("factor") = py::none(), py::arg("taps") = py::none(),
           py::arg("coefficient_file") = py::none());
    DefineCommon(up);
    // Only UpSampler gets factor and delay, since only CUpSampler's Factor and Span are read.
    up.def_property_readonly(
          "factor", [](const Up& u) { return u.converter->Factor; }, "Upsampling factor L.")
        .def_property_readonly(
            "delay", [](const Up& u) { return (u.converter->Span - 1) / 2.0; },
            "Delay of the output, in input samples: (Span - 1) / 2.");
}

}  // namespace velumor_python
