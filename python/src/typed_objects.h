// Arguments and results that the bindings check themselves (for messages
// that name the argument and the expected value) but that help() and the
// signatures in docstrings show with their Python types: each is a plain
// object whose type name pybind11 prints is the one given here.
#ifndef VELUMOR_PYTHON_TYPED_OBJECTS_H
#define VELUMOR_PYTHON_TYPED_OBJECTS_H

#include <pybind11/pybind11.h>

namespace velumor_python {

inline bool AnyObject(PyObject*) { return true; }

// An object that every argument converts to, shown as Name::text.
template <class Name>
class Typed : public pybind11::object {
public:
    PYBIND11_OBJECT_DEFAULT(Typed, object, AnyObject)
};

namespace names {
struct Real { static constexpr char text[] = "float"; };
struct OptionalReal { static constexpr char text[] = "Optional[float]"; };
struct Integer { static constexpr char text[] = "int"; };
struct OptionalInteger { static constexpr char text[] = "Optional[int]"; };
struct OptionalPath { static constexpr char text[] = "Optional[Union[str, bytes, os.PathLike]]"; };
struct Int16Buffer {
    static constexpr char text[] = "Union[numpy.ndarray[numpy.int16], bytes, bytearray, memoryview]";
};
struct OptionalInt16Buffer {
    static constexpr char text[] = "Optional[Union[numpy.ndarray[numpy.int16], bytearray, memoryview]]";
};
struct Samples {
    static constexpr char text[] =
        "Union[numpy.ndarray[numpy.int16], numpy.ndarray[numpy.float32], numpy.ndarray[numpy.float64], "
        "bytes, bytearray, memoryview]";
};
struct SamplesResult { static constexpr char text[] = "numpy.ndarray"; };
struct Int16Result { static constexpr char text[] = "numpy.ndarray[numpy.int16]"; };
struct CodesInput { static constexpr char text[] = "Union[numpy.ndarray[numpy.uint8], bytes, bytearray, memoryview]"; };
}  // namespace names

using Real = Typed<names::Real>;
using OptionalReal = Typed<names::OptionalReal>;
using Integer = Typed<names::Integer>;
using OptionalInteger = Typed<names::OptionalInteger>;
using OptionalPath = Typed<names::OptionalPath>;
using Int16Buffer = Typed<names::Int16Buffer>;
using OptionalInt16Buffer = Typed<names::OptionalInt16Buffer>;
using Samples = Typed<names::Samples>;
using SamplesResult = Typed<names::SamplesResult>;
using Int16Result = Typed<names::Int16Result>;
using CodesInput = Typed<names::CodesInput>;

}  // namespace velumor_python

namespace pybind11 {
namespace detail {
template <class Name>
struct handle_type_name<velumor_python::Typed<Name>> {
    static constexpr auto name = const_name(Name::text);
};
}  // namespace detail
}  // namespace pybind11

#endif
