/*
 * Exposes the library's four G.711 routines to JavaScript as functions on the addon's exports. Two
 * templates wrap the two kinds of routine. Encode turns an Int16Array into a Uint8Array of the
 * same length, and Decode does the reverse. The routine is a template argument, so each exported
 * function is its own instantiation with no dispatch at run time. Arguments are checked through
 * the napi_helpers readers, which throw before returning false.
 */
#include "codec_binding.h"

#include <velumor_stream.h>

#include "napi_helpers.h"

namespace velumor_js {

namespace {

using Encoder = void (*)(const int16_t*, size_t, uint8_t*);
using Decoder = void (*)(const uint8_t*, size_t, int16_t*);

// Each sample becomes one code byte, so the output has `count` one-byte elements: 160 samples give
// a 160-byte Uint8Array.
template <Encoder encode>
napi_value Encode(napi_env env, napi_callback_info info) {
    napi_value args[1];
    void* samples = nullptr;
    size_t count = 0;
    if (!Arguments(env, info, 1, args) ||
        !ReadTypedArray(env, args[0], napi_int16_array, "samples", &samples, &count)) {
        return nullptr;
    }
    void* codes = nullptr;
    napi_value result = NewTypedArrayToFill(env, napi_uint8_array, 1, count, &codes);
    // The encoder writes straight into the new ArrayBuffer's memory. It is not called when the
    // array could not be made, and nullptr is returned then.
    if (result != nullptr) encode(static_cast<const int16_t*>(samples), count, static_cast<uint8_t*>(codes));
    return result;
}

// The reverse of Encode: `count` code bytes give `count` samples of two bytes each, so 160 codes
// give 320 bytes of Int16Array.
template <Decoder decode>
napi_value Decode(napi_env env, napi_callback_info info) {
    napi_value args[1];
    void* codes = nullptr;
    size_t count = 0;
    if (!Arguments(env, info, 1, args) || !ReadTypedArray(env, args[0], napi_uint8_array, "codes", &codes, &count)) {
        return nullptr;
    }
    void* samples = nullptr;
    napi_value result = NewTypedArrayToFill(env, napi_int16_array, sizeof(int16_t), count, &samples);
    if (result != nullptr) decode(static_cast<const uint8_t*>(codes), count, static_cast<int16_t*>(samples));
    return result;
}

}  // namespace

bool DefineCodecFunctions(napi_env env, napi_value exports) {
    const napi_property_descriptor functions[] = {
        {"ulawEncode", nullptr, Encode<velumor_ulaw_encode>, nullptr, nullptr, nullptr, napi_enumerable, nullptr},
        {"ulawDecode", nullptr, Decode<velumor_ulaw_decode>, nullptr, nullptr, nullptr, napi_enumerable, nullptr},
        {"alawEncode", nullptr, Encode<velumor_alaw_encode>, nullptr, nullptr, nullptr, napi_enumerable, nullptr},
        {"alawDecode", nullptr, Decode<velumor_alaw_decode>, nullptr, nullptr, nullptr, napi_enumerable, nullptr},
    };
    // The descriptor count comes from the array itself, so adding an entry needs no other change.
    return napi_define_properties(env, exports, sizeof functions / sizeof functions[0], functions) == napi_ok;
}

}  // namespace velumor_js
