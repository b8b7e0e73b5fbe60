// The extension module velumor._velumor; the package velumor re-exports it.
#include <velumor_limits.h>

#include <pybind11/pybind11.h>

#include "errors.h"
#include "filter_design.h"
#include "frame_classes.h"
#include "g711_functions.h"
#include "stream_classes.h"

namespace py = pybind11;

// Runs once when velumor._velumor is imported. The module name here has to match the built
// extension's file name for Python to find this init function.
PYBIND11_MODULE(_velumor, module) {
    module.doc() = "Velumor's libraries: bit-exact frame converters, streams, whole-array resampling, filter design and G.711.";
    module.attr("__version__") = VELUMOR_VERSION;
    // The ranges every interface takes; messages and docstrings name them.
    module.attr("MIN_RATE") = VELUMOR_MIN_RATE;
    module.attr("MAX_RATE") = VELUMOR_MAX_RATE;
    module.attr("MAX_CHANNELS") = VELUMOR_MAX_CHANNELS;
    module.attr("MAX_FRAME_DURATION") = VELUMOR_MAX_FRAME_DURATION;
    module.attr("MIN_TAPS") = VELUMOR_MIN_TAPS;
    module.attr("MAX_TAPS") = VELUMOR_MAX_TAPS;
    module.attr("MAX_FACTOR") = VELUMOR_MAX_FACTOR;
    module.attr("MIN_DESIGN_ATTENUATION_DB") = VELUMOR_MIN_DESIGN_ATTENUATION_DB;
    // Errors are registered before the classes and functions are bound, and each Bind call adds
    // its own names to this same module.
    velumor_python::RegisterErrors(module);
    velumor_python::BindFrameClasses(module);
    velumor_python::BindStreams(module);
    velumor_python::BindFilterDesign(module);
    velumor_python::BindG711(module);
}
