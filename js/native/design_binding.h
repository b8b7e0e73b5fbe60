// designFilter: velumor_design_filter() with its coefficients and figures.
#ifndef VELUMOR_JS_DESIGN_BINDING_H
#define VELUMOR_JS_DESIGN_BINDING_H

#include <node_api.h>

namespace velumor_js {
bool DefineDesignFunctions(napi_env env, napi_value exports);
}

#endif
