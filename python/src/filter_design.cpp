/*
 * Gives Python the library's filter design as design_filter, which returns an immutable
 * FilterDesign holding the two rates, the library's figures struct and a read-only float32
 * coefficient array. DesignFilter calls velumor_design_filter twice: first without a buffer to
 * learn the tap count, then into a numpy array of that size, optionally writing the coefficients
 * to a file afterwards. The GIL is released around each library call. Status, message and errno
 * are captured inside the released scopes, and exceptions are thrown only once the GIL is held
 * again. BindFilterDesign registers the class, one read-only property per figure, and the
 * function.
 */
#include "filter_design.h"

#include <velumor_limits.h>
#include <velumor_stream.h>

#include <pybind11/numpy.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "arguments.h"
#include "coefficient_file.h"
#include "errors.h"
#include "stream_arguments.h"
#include "typed_objects.h"

namespace py = pybind11;

namespace velumor_python {

namespace {

// A designed conversion, immutable: its coefficients are a read-only array.
struct FilterDesign {
    int inputRate = 0;
    int outputRate = 0;
    // Filled by velumor_design_filter; the Figure properties read their values from here.
    velumor_filter_design figures{};
    py::array_t<float> coefficients;
};

// A fixed 512-byte buffer; snprintf cuts the text short rather than overrunning it.
std::string Repr(const FilterDesign& d) {
    const velumor_filter_design& f = d.figures;
    char text[512];
    std::snprintf(text, sizeof text,
                  "velumor.FilterDesign(input_rate=%d, output_rate=%d, taps=%d, factor=%d, "
                  "filter_rate=%.10g, cutoff_hz=%.10g, kaiser_beta=%.10g, frame_duration=%.7g, "
                  "passband_edge_hz=%.10g, passband_deviation_db=%.6g, stopband_edge_hz=%.10g, "
                  "worst_component_db=%.6g)",
                  d.inputRate, d.outputRate, f.taps, f.factor, f.filter_rate, f.cutoff_hz, f.kaiser_beta,
                  f.frame_duration, f.passband_edge_hz, f.passband_deviation_db, f.stopband_edge_hz,
                  f.worst_component_db);
    return text;
}

FilterDesign DesignFilter(const Integer& inputRate, const Integer& outputRate, const OptionalInteger& taps,
                          const OptionalInteger& factor, const OptionalPath& path) {
    FilterDesign d;
    d.inputRate = Rate(inputRate, "input_rate");
    d.outputRate = Rate(outputRate, "output_rate");
    // An omitted taps or factor is passed to the library as 0, while a given one must lie within
    // the library's limits.
    const int tapCount =
        taps.is_none() ? 0 : static_cast<int>(WholeNumber(taps, "taps", VELUMOR_MIN_TAPS, VELUMOR_MAX_TAPS));
    const int l = factor.is_none() ? 0 : static_cast<int>(WholeNumber(factor, "factor", 1, VELUMOR_MAX_FACTOR));
    // Passed to ThrowStatus so that a failed design is reported according to whether the caller
    // supplied taps or factor or left both to the library.
    const DesignChoice design = taps.is_none() && factor.is_none() ? DesignChoice::Library : DesignChoice::Caller;
    // The path is converted while the GIL is held, because it reads a Python object; the released
    // blocks only use the std::string.
    const std::string file = path.is_none() ? std::string() : FileSystemPath(path, "path");
    velumor_status status = VELUMOR_OK;
    std::string message;
    {
        // The first call sizes the array: it fills only the figures.
        py::gil_scoped_release release;
        status = velumor_design_filter(d.inputRate, d.outputRate, tapCount, l, nullptr, 0, &d.figures);
        // The message is taken inside the released block, directly after the failing call.
        if (status != VELUMOR_ERROR_OUTPUT_SIZE && status != VELUMOR_OK) message = velumor_error_message();
    }
    // Thrown here, after the release scope has ended, because raising a Python exception needs the
    // GIL.
    if (status != VELUMOR_ERROR_OUTPUT_SIZE && status != VELUMOR_OK) ThrowStatus(status, message, design);
    // The array is allocated between the two released blocks, because numpy allocation needs the
    // GIL. Its size is the tap count the first call reported.
    d.coefficients = py::array_t<float>(static_cast<Py_ssize_t>(d.figures.taps));
    float* data = d.coefficients.mutable_data();
    const auto count = static_cast<std::size_t>(d.figures.taps);
    int error = 0;
    {
        py::gil_scoped_release release;
        // With a buffer of exactly figures.taps floats, this call is expected to return
        // VELUMOR_OK; any other status, including VELUMOR_ERROR_OUTPUT_SIZE, is thrown below.
        status = velumor_design_filter(d.inputRate, d.outputRate, tapCount, l, data, count, &d.figures);
        if (status == VELUMOR_OK && !file.empty()) {
            // errno is zeroed so that a nonzero value after the write came from it; a file error
            // with errno set becomes an OSError naming the path, and one without becomes
            // ThrowStatus.
            errno = 0;
            status = velumor_write_coefficients(file.c_str(), data, count);
            error = errno;
        }
        if (status != VELUMOR_OK) message = velumor_error_message();
    }
    if (status == VELUMOR_ERROR_FILE && error != 0) ThrowOsError(error, file);
    if (status != VELUMOR_OK) ThrowStatus(status, message, design);
    // numpy's setflags(write=False) makes the array read-only, so a FilterDesign cannot be altered
    // through its coefficients.
    d.coefficients.attr("setflags")(py::arg("write") = false);
    return d;
}

// A read-only property of FilterDesign for one field of the library's figures.
template <class Value>
void Figure(py::class_<FilterDesign>& cls, const char* name, Value velumor_filter_design::*field,
            const char* doc) {
    // Captures the pointer to member, so one lambda type serves every field; each read returns the
    // field's value.
    cls.def_property_readonly(
        name, [field](const FilterDesign& d) { return d.figures.*field; }, doc);
}

}  // namespace

void BindFilterDesign(py::module_& module) {
    py::class_<FilterDesign> cls(module, "FilterDesign", R"(A conversion designed for a rate pair, as design_filter() returns it.

The figures are the whole conversion's (filter, interpolation on the grid and
the 16-bit sample store together), for pure tones at -6 dBFS, in the frames
the stream picks for it: what a Resampler with this design gives.)");
    cls.def_readonly("coefficients", &FilterDesign::coefficients,
                     "The filter, float32, shape (taps,), read-only: what a coefficient file of it holds.")
        .def_readonly("input_rate", &FilterDesign::inputRate, "Input rate, Hz.")
        .def_readonly("output_rate", &FilterDesign::outputRate, "Output rate, Hz.")
        .def("__repr__", &Repr);
    Figure(cls, "taps", &velumor_filter_design::taps, "Coefficients: factor * G + 1, G even.");
    Figure(cls, "factor", &velumor_filter_design::factor, "L: the grid is L times the input rate.");
    Figure(cls, "filter_rate", &velumor_filter_design::filter_rate, "Hz the filter runs at: input_rate * factor.");
    Figure(cls, "cutoff_hz", &velumor_filter_design::cutoff_hz, "Cutoff of the Kaiser-windowed sinc, Hz.");
    Figure(cls, "kaiser_beta", &velumor_filter_design::kaiser_beta, "Beta of the Kaiser window.");
    Figure(cls, "frame_duration", &velumor_filter_design::frame_duration,
           "Seconds per frame the stream picks for this design.");
    Figure(cls, "passband_edge_hz", &velumor_filter_design::passband_edge_hz,
           "Tones from 0 Hz up to here keep their level within passband_deviation_db.");
    Figure(cls, "passband_deviation_db", &velumor_filter_design::passband_deviation_db,
           "Largest change of a passband tone's level, +/- dB.");
    Figure(cls, "stopband_edge_hz", &velumor_filter_design::stopband_edge_hz,
           "Going down: input tones from here up are removed to worst_component_db or lower.");
    Figure(cls, "worst_component_db", &velumor_filter_design::worst_component_db,
           "The worst other component in the output's band, dB relative to the tone (e.g. -96.4).");

    // taps, factor and path are keyword-only, after the two positional rates.
    module.def("design_filter", &DesignFilter, py::arg("input_rate"), py::arg("output_rate"), py::kw_only(),
               py::arg("taps") = py::none(), py::arg("factor") = py::none(), py::arg("path") = py::none(),
               R"(Designs the conversion a Resampler runs for the rates by default, and reports its figures.

input_rate, output_rate: whole Hz, MIN_RATE .. MAX_RATE, different.
taps: coefficient count factor * G + 1 with G even, MIN_TAPS .. MAX_TAPS
    (None chooses).
factor: L, the fine grid's multiple of the input rate, 1 .. MAX_FACTOR
    (None chooses).
Taps or a factor that no filter can be designed with raise ValueError; a
rate pair that admits no design raises velumor.Error.
path: also write the coefficients there as a coefficient file, as
    `velumor design` does.
Returns a FilterDesign: its coefficients (float32) and the whole conversion's
figures. A Resampler given the file, taps=design.taps, factor=design.factor
and frame_duration=design.frame_duration runs the same conversion.)");
}

}  // namespace velumor_python
