// velumor.ulaw_encode, ulaw_decode, alaw_encode and alaw_decode: the G.711
// codec of the stream library, for numpy arrays and the bytes that audio
// modules pass around.
#ifndef VELUMOR_PYTHON_G711_FUNCTIONS_H
#define VELUMOR_PYTHON_G711_FUNCTIONS_H

#include <pybind11/pybind11.h>

namespace velumor_python {

void BindG711(pybind11::module_& module);

}  // namespace velumor_python

#endif
