// Small helpers over Node-API: argument reading and error throwing, so that
// each binding function reads as what it does.
#ifndef VELUMOR_JS_NAPI_HELPERS_H
#define VELUMOR_JS_NAPI_HELPERS_H

#include <node_api.h>
#include <velumor_stream.h>

#include <cstddef>
#include <cstdint>

namespace velumor_js {

// Throw into JS an Error with a numeric .code, and return nullptr, the
// value a binding function returns after throwing.
napi_value ThrowStatus(napi_env env, velumor_status status, const char* message);
napi_value ThrowMessage(napi_env env, velumor_status status, const char* message);

// The call's arguments; false (with an error thrown) when fewer than count.
bool Arguments(napi_env env, napi_callback_info info, size_t count, napi_value* values);

bool ReadInt(napi_env env, napi_value value, const char* name, int32_t* out);
bool ReadDouble(napi_env env, napi_value value, const char* name, double* out);

// A typed array of the given type: its data and element count.
bool ReadTypedArray(napi_env env, napi_value value, napi_typedarray_type type, const char* name,
                    void** data, size_t* length);

// An ArrayBuffer: its data and size in bytes (0 once detached).
bool ReadArrayBuffer(napi_env env, napi_value value, const char* name, void** data, size_t* bytes);

// A new typed array of `length` elements of `elementSize` bytes, filled
// from `source` (which may be null when length is 0).
napi_value NewTypedArray(napi_env env, napi_typedarray_type type, size_t elementSize,
                         const void* source, size_t length);

// A new typed array of `length` elements whose memory the caller fills.
napi_value NewTypedArrayToFill(napi_env env, napi_typedarray_type type, size_t elementSize,
                               size_t length, void** data);

bool SetNumber(napi_env env, napi_value object, const char* name, double value);

}  // namespace velumor_js

#endif
