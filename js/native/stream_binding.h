// The stream functions of the binding: createStream, process, processInto,
// finish, reset, latency, offset, destroy.
#ifndef VELUMOR_JS_STREAM_BINDING_H
#define VELUMOR_JS_STREAM_BINDING_H

#include <node_api.h>

namespace velumor_js {
bool DefineStreamFunctions(napi_env env, napi_value exports);
}

#endif
