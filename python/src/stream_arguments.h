// What the bindings of the stream library share: a rate argument in whole
// Hz, and the Python exception for a status the library returns.
#ifndef VELUMOR_PYTHON_STREAM_ARGUMENTS_H
#define VELUMOR_PYTHON_STREAM_ARGUMENTS_H

#include <velumor_stream.h>

#include <pybind11/pybind11.h>

#include <string>

namespace velumor_python {

// A rate in whole Hz, VELUMOR_MIN_RATE .. VELUMOR_MAX_RATE: an int, or a float with no
// fraction (soundfile and numpy give either).
int Rate(pybind11::handle value, const char* argument);

// Whether the caller chose the design (taps or factor): a design refused
// then refuses those arguments, else the rate pair admits none.
enum class DesignChoice { Library, Caller };

// Raises the exception for a status, with the library's message (or the
// status's text when the message is empty): ValueError for a wrong argument
// (a refused design of the caller's taps or factor included), OSError for a
// file, MemoryError, else velumor.Error.
[[noreturn]] void ThrowStatus(velumor_status status, std::string message,
                              DesignChoice design = DesignChoice::Library);

}  // namespace velumor_python

#endif
