// The Node-API addon: the binding object that lib/api.js builds the public
// API on, with the stream library compiled in.
#include <node_api.h>

#include "codec_binding.h"
#include "design_binding.h"
#include "stream_binding.h"

NAPI_MODULE_INIT() {
    if (!velumor_js::DefineStreamFunctions(env, exports) || !velumor_js::DefineDesignFunctions(env, exports) ||
        !velumor_js::DefineCodecFunctions(env, exports)) {
        return nullptr;
    }
    return exports;
}
