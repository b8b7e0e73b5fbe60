/*
 * Turns Python argument objects into checked C++ numbers and formats the numbers that error
 * messages show. The wrong kind of value raises TypeError and an out-of-range value raises
 * ValueError. Real is the shared first step of the two real checks. WholeNumber goes through
 * __index__, so floats are refused. BusyGuard claims an atomic flag for one scope.
 */
#include "arguments.h"

#include <Python.h>

#include <cmath>
#include <cstdio>

#include "errors.h"

namespace py = pybind11;

namespace velumor_python {

namespace {

double Real(py::handle value, const char* argument) {
    // Bools are refused first because Python's True and False are ints and would pass
    // PyNumber_Check; True is never read as 1.
    if (PyBool_Check(value.ptr()) || (!PyFloat_Check(value.ptr()) && !PyNumber_Check(value.ptr()))) {
        throw py::type_error(std::string(argument) + ": expected a number, got " + Py_TYPE(value.ptr())->tp_name);
    }
    const double x = PyFloat_AsDouble(value.ptr());
    // A return of -1.0 is a failure only when an error is also pending, since -1.0 is a valid
    // number; the pending error is cleared so that the TypeError replaces it.
    if (x == -1.0 && PyErr_Occurred()) {
        PyErr_Clear();
        throw py::type_error(std::string(argument) + ": expected a number, got " + Py_TYPE(value.ptr())->tp_name);
    }
    return x;
}

}  // namespace

double PositiveReal(py::handle value, const char* argument, double high) {
    const double x = Real(value, argument);
    if (!std::isfinite(x) || x <= 0.0 || x > high) {
        throw py::value_error(std::string(argument) + ": expected a finite number > 0 and <= " + NumberText(high) +
                              ", got " + NumberText(x));
    }
    return x;
}

double RealInRange(py::handle value, const char* argument, double low, double high) {
    const double x = Real(value, argument);
    if (!(x >= low && x <= high)) {
        throw py::value_error(std::string(argument) + ": expected " + NumberText(low) + " .. " + NumberText(high) +
                              ", got " + NumberText(x));
    }
    return x;
}

long long WholeNumber(py::handle value, const char* argument, long long low, long long high) {
    if (PyBool_Check(value.ptr()) || !PyIndex_Check(value.ptr())) {
        throw py::type_error(std::string(argument) + ": expected an int, got " + Py_TYPE(value.ptr())->tp_name);
    }
    py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
    if (!index) throw py::error_already_set();
    int overflow = 0;
    // Overflow arrives through the flag, not as an error, so an int too large for long long gets
    // the same ValueError as an out-of-range one, quoting the full value via str(index).
    const long long x = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
    if (x == -1 && PyErr_Occurred()) throw py::error_already_set();
    if (overflow != 0 || x < low || x > high) {
        throw py::value_error(std::string(argument) + ": expected " + std::to_string(low) + " .. " +
                              std::to_string(high) + ", got " + py::str(index).cast<std::string>());
    }
    return x;
}

std::string NumberText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

std::string Counted(double count, const char* noun) {
    // Counted(1, "tap") gives "1 tap", Counted(35, "tap") gives "35 taps" and Counted(8.5, "input
    // sample") gives "8.5 input samples".
    return NumberText(count) + " " + noun + (count == 1.0 ? "" : "s");
}

BusyGuard::BusyGuard(std::atomic<bool>& busy, const char* className) : busy_(busy) {
    // exchange returns the previous value, so true means another guard holds the flag; the
    // constructor throws before it completes, so no destructor runs and the holder's flag is left
    // set.
    if (busy_.exchange(true, std::memory_order_acquire)) {
        ThrowError(std::string(className) +
                   " is in use on another thread: one object serves one stream on one thread at a time");
    }
}

}  // namespace velumor_python
