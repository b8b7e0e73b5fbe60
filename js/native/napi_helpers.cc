/*
 * Implements the Node-API helpers the bindings share: reading arguments and typed values, building
 * typed arrays and number properties, and throwing errors. Each reader returns false only after
 * throwing a JS Error. A binding function can then return nullptr at once, and the exception
 * reaches its caller. Errors carry the library status as a numeric `code` property, so JS can tell
 * failures apart without parsing messages.
 */
#include "napi_helpers.h"

#include <cstring>
#include <string>

namespace velumor_js {

// Builds an Error(message) with .code = status. If any step of that fails, it falls back to
// napi_throw_error with the message alone, so an error is still thrown, only without its code. It
// returns nullptr on both paths.
napi_value ThrowMessage(napi_env env, velumor_status status, const char* message) {
    napi_value text = nullptr;
    napi_value error = nullptr;
    napi_value code = nullptr;
    if (napi_create_string_utf8(env, message, NAPI_AUTO_LENGTH, &text) != napi_ok ||
        napi_create_error(env, nullptr, text, &error) != napi_ok ||
        napi_create_int32(env, static_cast<int32_t>(status), &code) != napi_ok ||
        napi_set_named_property(env, error, "code", code) != napi_ok) {
        napi_throw_error(env, nullptr, message);
        return nullptr;
    }
    napi_throw(env, error);
    return nullptr;
}

napi_value ThrowStatus(napi_env env, velumor_status status, const char* message) {
    // A null or empty message is replaced by the library's text for the status, so a thrown error
    // never has an empty message.
    return ThrowMessage(env, status, message != nullptr && message[0] != '\0' ? message : velumor_status_text(status));
}

bool Arguments(napi_env env, napi_callback_info info, size_t count, napi_value* values) {
    // `given` goes in as the room in `values` and comes back as the actual argument count.
    // Arguments beyond `count` are not copied. With count 4 and two arguments passed, the error
    // reads "expected 4 arguments, got 2".
    size_t given = count;
    if (napi_get_cb_info(env, info, &given, values, nullptr, nullptr) != napi_ok) return false;
    if (given < count) {
        const std::string message = "expected " + std::to_string(count) + " arguments, got " + std::to_string(given);
        ThrowMessage(env, VELUMOR_ERROR_ARGUMENT, message.c_str());
        return false;
    }
    return true;
}

bool ReadInt(napi_env env, napi_value value, const char* name, int32_t* out) {
    // Only non-numbers fail here. Any number is accepted and converted by Node-API's int32 rules,
    // which turn non-finite values into 0.
    if (napi_get_value_int32(env, value, out) == napi_ok) return true;
    ThrowMessage(env, VELUMOR_ERROR_ARGUMENT, (std::string(name) + ": expected a number").c_str());
    return false;
}

bool ReadDouble(napi_env env, napi_value value, const char* name, double* out) {
    if (napi_get_value_double(env, value, out) == napi_ok) return true;
    ThrowMessage(env, VELUMOR_ERROR_ARGUMENT, (std::string(name) + ": expected a number").c_str());
    return false;
}

bool ReadTypedArray(napi_env env, napi_value value, napi_typedarray_type type, const char* name,
                    void** data, size_t* length) {
    // Fails by itself on what is not a typed array: no separate check, as
    // this runs on every call.
    napi_typedarray_type actual = napi_int8_array;
    // The type must match exactly: a Uint16Array passed where an Int16Array is wanted is refused.
    // `length` counts elements, not bytes, and `data` points at the view's first element.
    if (napi_get_typedarray_info(env, value, &actual, length, data, nullptr, nullptr) == napi_ok && actual == type) {
        return true;
    }
    ThrowMessage(env, VELUMOR_ERROR_ARGUMENT, (std::string(name) + ": a typed array of the wrong type").c_str());
    return false;
}

bool ReadArrayBuffer(napi_env env, napi_value value, const char* name, void** data, size_t* bytes) {
    if (napi_get_arraybuffer_info(env, value, data, bytes) == napi_ok) return true;
    ThrowMessage(env, VELUMOR_ERROR_ARGUMENT, (std::string(name) + ": expected an ArrayBuffer").c_str());
    return false;
}

napi_value NewTypedArrayToFill(napi_env env, napi_typedarray_type type, size_t elementSize,
                               size_t length, void** data) {
    napi_value buffer = nullptr;
    napi_value array = nullptr;
    // The byte size is length times elementSize, so 441 int16 values take 882 bytes. On failure
    // this returns nullptr and throws nothing itself. `data` points into the new buffer and stays
    // valid while the array lives.
    if (napi_create_arraybuffer(env, length * elementSize, data, &buffer) != napi_ok ||
        napi_create_typedarray(env, type, length, buffer, 0, &array) != napi_ok) {
        return nullptr;
    }
    return array;
}

napi_value NewTypedArray(napi_env env, napi_typedarray_type type, size_t elementSize,
                         const void* source, size_t length) {
    void* data = nullptr;
    napi_value array = NewTypedArrayToFill(env, type, elementSize, length, &data);
    // The copy is skipped for zero length, which is why `source` may be null then.
    if (array != nullptr && length > 0) std::memcpy(data, source, length * elementSize);
    return array;
}

// Returns false on failure without throwing a message of its own.
bool SetNumber(napi_env env, napi_value object, const char* name, double value) {
    napi_value number = nullptr;
    return napi_create_double(env, value, &number) == napi_ok &&
           napi_set_named_property(env, object, name, number) == napi_ok;
}

}  // namespace velumor_js
