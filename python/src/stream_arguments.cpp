/*
 * Turns a rate argument into whole Hz, and turns a library status into the Python exception that
 * goes with it.
 */
#include "stream_arguments.h"

#include <Python.h>

#include <cmath>
#include <new>

#include "arguments.h"
#include "errors.h"

namespace py = pybind11;

namespace velumor_python {

int Rate(py::handle value, const char* argument) {
    if (PyFloat_Check(value.ptr())) {
        const double x = PyFloat_AsDouble(value.ptr());
        // The negated range test also fails for NaN. So 8000.0 gives 8000, while 8000.5 or NaN
        // raise ValueError.
        if (!(x >= VELUMOR_MIN_RATE && x <= VELUMOR_MAX_RATE) || x != std::floor(x)) {
            throw py::value_error(std::string(argument) + ": expected a whole number of Hz in " +
                                  std::to_string(VELUMOR_MIN_RATE) + " .. " +
                                  std::to_string(VELUMOR_MAX_RATE) + ", got " + NumberText(x));
        }
        return static_cast<int>(x);
    }
    // Anything but a float goes to WholeNumber with the same range.
    return static_cast<int>(WholeNumber(value, argument, VELUMOR_MIN_RATE, VELUMOR_MAX_RATE));
}

void ThrowStatus(velumor_status status, std::string message, DesignChoice design) {
    if (message.empty()) message = velumor_status_text(status);
    // Checked before the switch, where a design refusal would otherwise fall to the default,
    // velumor.Error.
    if (status == VELUMOR_ERROR_DESIGN && design == DesignChoice::Caller) throw py::value_error(message);
    switch (status) {
        case VELUMOR_ERROR_ARGUMENT:
        case VELUMOR_ERROR_RATE:
        case VELUMOR_ERROR_CHANNELS:
        case VELUMOR_ERROR_FRAME: throw py::value_error(message);
        // The OSError is set as the Python error, and error_already_set carries it back to Python
        // unchanged.
        case VELUMOR_ERROR_FILE: PyErr_SetString(PyExc_OSError, message.c_str()); throw py::error_already_set();
        // pybind11 turns std::bad_alloc into MemoryError.
        case VELUMOR_ERROR_MEMORY: throw std::bad_alloc();
        default: ThrowError(message);
    }
}

}  // namespace velumor_python
