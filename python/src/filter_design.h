// velumor.design_filter and the velumor.FilterDesign it returns: the
// conversion a stream designs for a rate pair, its coefficients and figures.
#ifndef VELUMOR_PYTHON_FILTER_DESIGN_H
#define VELUMOR_PYTHON_FILTER_DESIGN_H

#include <pybind11/pybind11.h>

namespace velumor_python {

void BindFilterDesign(pybind11::module_& module);

}  // namespace velumor_python

#endif
