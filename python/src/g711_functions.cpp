/*
 * Gives Python the library's G.711 mu-law and A-law coders. Encoders turn int16 samples into one
 * code byte each and return bytes. Decoders turn code bytes into a numpy int16 array. Every call
 * goes through CodecInput, which takes a read-only buffer from the argument, checks its element,
 * dimensions and length, and yields a contiguous, aligned pointer, copying only when it must.
 * Encode and Decode then allocate the result with the GIL held and run the coder, keeping the
 * CodecInput alive until the coder returns, since its pointer may point into the caller's own
 * buffer.
 */
#include "g711_functions.h"

#include <velumor_stream.h>

#include <pybind11/numpy.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "sample_buffers.h"
#include "typed_objects.h"

namespace py = pybind11;

namespace velumor_python {

namespace {

// From this many values on, the GIL is released while coding: a shorter
// buffer takes a few microseconds, about what handing the GIL over costs.
constexpr std::size_t kReleaseGilFrom = 1 << 14;

// Host byte order from the compiler's predefined macros, used to tell whether an explicit '<', '>'
// or '!' prefix in a buffer format matches the host.
constexpr bool kLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// OtherByte keeps signed bytes ('b', 'c') apart from 'B', so bytes-like objects of either kind
// pass as raw bytes while a numpy int8 array is still refused.
enum class Element { UInt8, OtherByte, Int16, Other };

// The element a buffer format names (int16 only in native byte order).
Element ElementOf(const char* format, Py_ssize_t itemSize) {
    if (format == nullptr) return Element::UInt8;
    char order = '@';
    // At most one order prefix is taken, and with none the order is '@', native. For "<h" on a
    // little-endian host the prefix is dropped, the format becomes "h" and native stays true.
    if (*format != '\0' && std::strchr("@=<>!", *format) != nullptr) order = *format++;
    const bool native = !((order == '<' && !kLittleEndian) || ((order == '>' || order == '!') && kLittleEndian));
    if (std::strlen(format) != 1) return Element::Other;
    if (itemSize == 1 && format[0] == 'B') return Element::UInt8;
    if (itemSize == 1 && (format[0] == 'b' || format[0] == 'c')) return Element::OtherByte;
    // On a little-endian host ">h" gives Other, so big-endian int16 data is refused instead of
    // being read byte-swapped.
    if (itemSize == 2 && format[0] == 'h' && native) return Element::Int16;
    return Element::Other;
}

std::string Described(py::handle object, const Py_buffer& view) {
    if (py::isinstance<py::array>(object)) return "dtype " + py::str(object.attr("dtype")).cast<std::string>();
    return std::string("buffer format '") + (view.format != nullptr ? view.format : "B") + "'";
}

// The samples or codes an argument holds, read-only and contiguous (copied
// when strided). A numpy array must be 1-D, of int16 (samples) or uint8
// (codes). Any other object's buffer is either raw bytes of any shape (bytes,
// bytearray, memoryview, mmap: native int16 samples, as audioop took them
// with width 2) or, for samples, a 1-D buffer of int16 (array.array("h")).
class CodecInput {
public:
    CodecInput(py::handle object, const char* argument, Element wanted) {
        Py_buffer& view = buffer_.view;
        const char* expected = wanted == Element::Int16 ? "int16 samples" : "uint8 codes";
        const char* order = wanted == Element::Int16 ? " in native byte order" : "";
        // PyBUF_RECORDS_RO asks for shape, strides and format but no write access, so immutable
        // bytes are taken too. The exporter's own error is dropped for a TypeError naming what is
        // expected.
        if (PyObject_GetBuffer(object.ptr(), &view, PyBUF_RECORDS_RO) != 0) {
            PyErr_Clear();
            throw py::type_error(std::string(argument) + ": expected " + expected +
                                 " (a numpy array or a bytes-like object), got " + Py_TYPE(object.ptr())->tp_name);
        }
        buffer_.held = true;
        const Element element = ElementOf(view.format, view.itemsize);
        const bool numpy = py::isinstance<py::array>(object);
        // Byte buffers of non-numpy objects skip the element and dimension checks, and their bytes
        // are read flat whatever their shape.
        const bool rawBytes = !numpy && (element == Element::UInt8 || element == Element::OtherByte);
        // For example, a float32 array passed as samples, or an array.array("h") passed as codes,
        // raises TypeError.
        if (!rawBytes && element != wanted) {
            throw py::type_error(std::string(argument) + ": expected " + expected + order + ", got " +
                                 Described(object, view));
        }
        if (!rawBytes && view.ndim != 1) {
            const std::vector<Py_ssize_t> shape(view.shape, view.shape + view.ndim);
            std::string message = std::string(argument) + ": expected a 1-D array, got shape " + ShapeText(shape);
            // One channel as a column or a row, as soundfile's always_2d gives it.
            if (shape.size() == 2 && (shape[0] == 1 || shape[1] == 1)) {
                message += "; one channel: pass " + std::string(argument) + ".ravel()";
            }
            throw py::value_error(message);
        }
        const auto bytes = static_cast<std::size_t>(view.len);
        const std::size_t size = wanted == Element::Int16 ? 2 : 1;
        // Codes have size 1 and always pass. Samples must be whole, so 5 bytes raises ValueError
        // while 6 bytes give 3 samples.
        if (bytes % size != 0) {
            throw py::value_error(std::string(argument) + ": " + std::to_string(bytes) +
                                  " bytes is not a whole number of int16 samples");
        }
        count_ = bytes / size;
        // The buffer is read in place only when it is C-contiguous and aligned for the element. A
        // bytes slice starting at an odd address is contiguous, yet it is copied when read as
        // samples.
        if (PyBuffer_IsContiguous(&view, 'C') && reinterpret_cast<std::uintptr_t>(view.buf) % size == 0) {
            data_ = view.buf;
            return;
        }
        // Rounded up to whole int16 elements: 7 code bytes take 4 elements, which is 8 bytes of
        // room.
        copy_.resize((bytes + 1) / 2);
        if (PyBuffer_ToContiguous(copy_.data(), &view, view.len, 'C') != 0) throw py::error_already_set();
        data_ = copy_.data();
    }

    const void* Data() const { return data_; }
    std::size_t Count() const { return count_; }

private:
    HeldBuffer buffer_;
    const void* data_ = nullptr;
    std::size_t count_ = 0;
    std::vector<std::int16_t> copy_;  // int16: aligned for samples and codes alike
};

using Encoder = void (*)(const int16_t*, size_t, uint8_t*);
using Decoder = void (*)(const uint8_t*, size_t, int16_t*);

// Encodes n samples into a bytes object of n codes, allocated uninitialised and filled in place
// before Python code can see it. An n of 0 gives empty bytes.
py::bytes Encode(py::handle samples, Encoder encode) {
    const CodecInput input(samples, "samples", Element::Int16);
    const std::size_t n = input.Count();
    auto codes = py::reinterpret_steal<py::bytes>(PyBytes_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(n)));
    if (!codes) throw py::error_already_set();
    auto* out = reinterpret_cast<std::uint8_t*>(PyBytes_AS_STRING(codes.ptr()));
    {
        // When engaged, the release ends at the close of this block, so the GIL is back before the
        // result is returned.
        std::optional<py::gil_scoped_release> release;
        if (n >= kReleaseGilFrom) release.emplace();
        // input still holds the buffer here, so the pointer it gave stays valid while the GIL is
        // released.
        encode(static_cast<const std::int16_t*>(input.Data()), n, out);
    }
    return codes;
}

py::array_t<std::int16_t> Decode(py::handle data, Decoder decode) {
    const CodecInput input(data, "data", Element::UInt8);
    const std::size_t n = input.Count();
    py::array_t<std::int16_t> samples(static_cast<Py_ssize_t>(n));
    std::int16_t* out = samples.mutable_data();
    {
        std::optional<py::gil_scoped_release> release;
        if (n >= kReleaseGilFrom) release.emplace();
        decode(static_cast<const std::uint8_t*>(input.Data()), n, out);
    }
    return samples;
}

}  // namespace

// Registers the four functions. Each lambda only picks the library coder that Encode or Decode
// runs, so all four share the same input checks.
void BindG711(py::module_& module) {
    module.def(
        "ulaw_encode", [](const Int16Buffer& samples) { return Encode(samples, velumor_ulaw_encode); }, py::arg("samples"),
        R"(G.711 mu-law codes of 16-bit samples, one byte per sample, as bytes.

samples: a 1-D numpy int16 array, or a bytes-like object of raw native int16
    samples (bytes, bytearray, memoryview, array.array("h")), as
    audioop.lin2ulaw(samples, 2) took them; it returns the same bytes.
The GIL is released for long buffers.)");
    module.def(
        "ulaw_decode", [](const CodesInput& data) { return Decode(data, velumor_ulaw_decode); }, py::arg("data"),
        R"(16-bit samples of G.711 mu-law codes, a 1-D numpy int16 array.

data: the codes, a bytes-like object or a 1-D numpy uint8 array.
.tobytes() of the result is what audioop.ulaw2lin(data, 2) returned.
The GIL is released for long buffers.)");
    module.def(
        "alaw_encode", [](const Int16Buffer& samples) { return Encode(samples, velumor_alaw_encode); }, py::arg("samples"),
        R"(G.711 A-law codes of 16-bit samples, one byte per sample, as bytes.

samples: a 1-D numpy int16 array, or a bytes-like object of raw native int16
    samples (bytes, bytearray, memoryview, array.array("h")), as
    audioop.lin2alaw(samples, 2) took them; it returns the same bytes.
The GIL is released for long buffers.)");
    module.def(
        "alaw_decode", [](const CodesInput& data) { return Decode(data, velumor_alaw_decode); }, py::arg("data"),
        R"(16-bit samples of G.711 A-law codes, a 1-D numpy int16 array.

data: the codes, a bytes-like object or a 1-D numpy uint8 array.
.tobytes() of the result is what audioop.alaw2lin(data, 2) returned.
The GIL is released for long buffers.)");
}

}  // namespace velumor_python
