// ulawEncode, ulawDecode, alawEncode, alawDecode over the library's G.711.
#ifndef VELUMOR_JS_CODEC_BINDING_H
#define VELUMOR_JS_CODEC_BINDING_H

#include <node_api.h>

namespace velumor_js {
bool DefineCodecFunctions(napi_env env, napi_value exports);
}

#endif
