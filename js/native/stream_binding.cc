// createStream, process, processInto, finish, reset, latency, offset and
// destroy: one velumor_stream behind a JS external.
#include "stream_binding.h"

#include <velumor_stream.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "napi_helpers.h"

namespace velumor_js {

namespace {

// The native state behind each JS handle. It is owned by the external made in CreateStream and
// freed by DeleteStream when the garbage collector drops the handle.
struct Stream {
    // Set to null by Destroy. OpenStream then refuses the handle as closed.
    velumor_stream* stream = nullptr;
    // Copied from the config at creation. It turns frame counts into interleaved value counts and
    // the reverse.
    int channels = 1;
    // Set while a call uses the stream, so that a second thread's call fails
    // instead of racing it.
    std::atomic<bool> busy{false};
    // Sized in values. It grows to the largest chunk seen and shrinks only when Destroy releases
    // it.
    std::vector<int16_t> output;  // kept between calls: processing allocates once
};

// The external's finalizer. It runs when the handle is collected, whether or not destroy was
// called before. CreateStream also calls it directly when wrapping fails.
void DeleteStream(napi_env, void* data, void*) {
    Stream* stream = static_cast<Stream*>(data);
    velumor_stream_destroy(stream->stream);
    delete stream;
}

// Holds the stream's busy flag for one call.
class Use {
public:
    // exchange returns the previous value. False means this call has just taken the flag and owns
    // it. True means another call holds it, so Owned() is false. Only the owner clears the flag,
    // so a refused call never releases another call's hold.
    explicit Use(Stream* stream) : stream_(stream), owned_(!stream->busy.exchange(true, std::memory_order_acquire)) {}
    ~Use() {
        if (owned_) stream_->busy.store(false, std::memory_order_release);
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    bool Owned() const { return owned_; }

private:
    Stream* stream_;
    bool owned_;
};

// Checks only that the value is a stream handle, not that it is open, so Destroy can use it on a
// closed stream.
bool ReadStream(napi_env env, napi_value value, Stream** out) {
    void* data = nullptr;  // the call fails on anything but an external
    if (napi_get_value_external(env, value, &data) != napi_ok || data == nullptr) {
        ThrowMessage(env, VELUMOR_ERROR_ARGUMENT, "handle: not a stream");
        return false;
    }
    *out = static_cast<Stream*>(data);
    return true;
}

// The stream of the call's first argument, open and not in use elsewhere.
bool OpenStream(napi_env env, napi_value value, Stream** out) {
    if (!ReadStream(env, value, out)) return false;
    if ((*out)->stream == nullptr) {
        ThrowMessage(env, VELUMOR_ERROR_ARGUMENT, "the stream is closed");
        return false;
    }
    return true;
}

// The frames (samples per channel) in `values` interleaved values; throws
// when the last frame is cut short.
bool WholeFrames(napi_env env, size_t values, size_t channels, size_t* frames) {
    // On a 2-channel stream, 8 values give 4 frames, while 7 values throw.
    if (values % channels != 0) {
        const std::string message = "samples: " + std::to_string(values) + " values are not a whole number of " +
                                    std::to_string(channels) + "-channel frames";
        ThrowMessage(env, VELUMOR_ERROR_ARGUMENT, message.c_str());
        return false;
    }
    *frames = values / channels;
    return true;
}

// The open stream that is a call's only argument; null (having thrown)
// for anything else.
Stream* OpenStreamArgument(napi_env env, napi_callback_info info) {
    napi_value args[1];
    Stream* stream = nullptr;
    if (!Arguments(env, info, 1, args) || !OpenStream(env, args[0], &stream)) return nullptr;
    return stream;
}

napi_value ThrowBusy(napi_env env) {
    return ThrowMessage(env, VELUMOR_ERROR_ARGUMENT,
                        "the stream is in use on another thread: one stream serves one thread at a time");
}

bool ReadProperty(napi_env env, napi_value object, const char* name, napi_value* value) {
    if (napi_get_named_property(env, object, name, value) == napi_ok) return true;
    ThrowMessage(env, VELUMOR_ERROR_ARGUMENT, (std::string("config.") + name + ": cannot be read").c_str());
    return false;
}

bool ReadIntProperty(napi_env env, napi_value object, const char* name, int32_t* out) {
    napi_value value = nullptr;
    return ReadProperty(env, object, name, &value) && ReadInt(env, value, name, out);
}

// The output written into stream->output, as a new Int16Array.
napi_value Written(napi_env env, const Stream* stream, size_t frames) {
    // `frames` is what the library reported writing. Copying it into a new Int16Array lets the
    // next call reuse stream->output.
    const size_t values = frames * static_cast<size_t>(stream->channels);
    return NewTypedArray(env, napi_int16_array, sizeof(int16_t), stream->output.data(), values);
}

// Reads every property of the config object. A missing one reads as undefined and fails its
// reader, so all must be present. Only coefficientFile may be null or undefined.
napi_value CreateStream(napi_env env, napi_callback_info info) {
    napi_value args[1];
    if (!Arguments(env, info, 1, args)) return nullptr;
    velumor_stream_config config;
    int32_t inputRate = 0;
    int32_t outputRate = 0;
    int32_t channels = 0;
    if (!ReadIntProperty(env, args[0], "inputRate", &inputRate) ||
        !ReadIntProperty(env, args[0], "outputRate", &outputRate) ||
        !ReadIntProperty(env, args[0], "channels", &channels)) {
        return nullptr;
    }
    // The init call comes first because it sets the defaults. The fields assigned after it
    // override those defaults, and the init would overwrite them if it ran later.
    velumor_stream_config_init(&config, inputRate, outputRate, channels);
    napi_value value = nullptr;
    bool builtin = false;
    // Must be a real boolean: undefined or 0 throws rather than counting as false.
    if (!ReadProperty(env, args[0], "builtin", &value) || napi_get_value_bool(env, value, &builtin) != napi_ok) {
        return ThrowMessage(env, VELUMOR_ERROR_ARGUMENT, "builtin: expected a boolean");
    }
    if (builtin) config.filter = VELUMOR_FILTER_BUILTIN;
    if (!ReadProperty(env, args[0], "frameDuration", &value) ||
        !ReadDouble(env, value, "frameDuration", &config.frame_duration) ||
        !ReadIntProperty(env, args[0], "taps", &config.taps) ||
        !ReadIntProperty(env, args[0], "factor", &config.factor) ||
        !ReadProperty(env, args[0], "coefficientFile", &value)) {
        return nullptr;
    }
    // config keeps only path.c_str(), so `path` has to outlive velumor_stream_create, which is why
    // it lives at function scope.
    std::string path;
    napi_valuetype type = napi_undefined;
    napi_typeof(env, value, &type);
    if (type == napi_string) {
        size_t length = 0;
        // The first call gives the length without the terminator. The buffer is sized one larger
        // for the NUL, then trimmed back.
        napi_get_value_string_utf8(env, value, nullptr, 0, &length);
        path.resize(length + 1);
        napi_get_value_string_utf8(env, value, &path[0], length + 1, &length);
        path.resize(length);
        config.coefficient_file = path.c_str();
    } else if (type != napi_null && type != napi_undefined) {
        return ThrowMessage(env, VELUMOR_ERROR_ARGUMENT, "coefficientFile: expected a string or null");
    }

    Stream* stream = new Stream;
    // Taken from the config after init, so the value the library stream was created with is the
    // one used to size outputs.
    stream->channels = config.channels;
    const velumor_status status = velumor_stream_create(&config, &stream->stream);
    if (status != VELUMOR_OK) {
        ThrowStatus(env, status, velumor_error_message());
        // Creation failed, so the library handed back no stream and only the wrapper is freed.
        delete stream;
        return nullptr;
    }
    napi_value handle = nullptr;
    if (napi_create_external(env, stream, DeleteStream, nullptr, &handle) != napi_ok) {
        DeleteStream(env, stream, nullptr);
        return nullptr;
    }
    return handle;
}

// process(handle, samples) returns this chunk's output as a new Int16Array.
napi_value Process(napi_env env, napi_callback_info info) {
    napi_value args[2];
    Stream* stream = nullptr;
    void* data = nullptr;
    size_t length = 0;
    if (!Arguments(env, info, 2, args) || !OpenStream(env, args[0], &stream) ||
        !ReadTypedArray(env, args[1], napi_int16_array, "samples", &data, &length)) {
        return nullptr;
    }
    const auto channels = static_cast<size_t>(stream->channels);
    size_t frames = 0;
    // The frame check comes before the busy flag is taken, so an argument error never touches the
    // flag.
    if (!WholeFrames(env, length, channels, &frames)) return nullptr;
    Use use(stream);
    if (!use.Owned()) return ThrowBusy(env);
    // capacity is in frames, and the buffer needs capacity × channels values.
    const size_t capacity = velumor_stream_max_output(stream->stream, frames);
    if (stream->output.size() < capacity * channels) stream->output.resize(capacity * channels);
    size_t written = 0;
    const velumor_status status =
        velumor_stream_process(stream->stream, frames > 0 ? static_cast<const int16_t*>(data) : nullptr, frames,
                               stream->output.data(), capacity, &written);
    if (status != VELUMOR_OK) return ThrowStatus(env, status, velumor_error_message());
    return Written(env, stream, written);
}

// processInto(handle, samples, into, offset): the output written as 16-bit
// values into the ArrayBuffer `into` from value `offset` on, so that the
// caller chooses where outputs live (a new ArrayBuffer per chunk costs more
// than the conversion of a short one). Returns the values written, or, when
// the rest of `into` cannot take the most this chunk may give (too small,
// or the samples lie in it), minus that many values, having converted
// nothing.
napi_value ProcessInto(napi_env env, napi_callback_info info) {
    napi_value args[4];
    Stream* stream = nullptr;
    void* data = nullptr;
    size_t length = 0;
    void* into = nullptr;
    size_t bytes = 0;
    uint32_t offset = 0;
    if (!Arguments(env, info, 4, args) || !OpenStream(env, args[0], &stream) ||
        !ReadTypedArray(env, args[1], napi_int16_array, "samples", &data, &length) ||
        !ReadArrayBuffer(env, args[2], "into", &into, &bytes)) {
        return nullptr;
    }
    // room and offset are both counted in 16-bit values, not bytes. An odd trailing byte of `into`
    // is not usable.
    const size_t room = bytes / sizeof(int16_t);
    if (napi_get_value_uint32(env, args[3], &offset) != napi_ok) {
        return ThrowMessage(env, VELUMOR_ERROR_ARGUMENT, "offset: expected a number");
    }
    const auto channels = static_cast<size_t>(stream->channels);
    size_t frames = 0;
    if (!WholeFrames(env, length, channels, &frames)) return nullptr;
    Use use(stream);
    if (!use.Owned()) return ThrowBusy(env);
    const size_t capacity = velumor_stream_max_output(stream->stream, frames);
    // With room 1000, offset 600, 2 channels and capacity 160: (1000 − 600) / 2 = 200 ≥ 160, so it
    // fits. Testing offset ≤ room first keeps the unsigned subtraction from wrapping.
    const bool fits = offset <= room && (room - offset) / channels >= capacity;
    const std::uintptr_t inputStart = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t outputStart = reinterpret_cast<std::uintptr_t>(into) + offset * sizeof(int16_t);
    // Tests the half-open byte ranges [input, input + length×2) and [output, output +
    // capacity×channels×2) for any overlap. Empty input never overlaps.
    const bool overlaps = length > 0 && inputStart < outputStart + capacity * channels * sizeof(int16_t) &&
                          outputStart < inputStart + length * sizeof(int16_t);
    napi_value result = nullptr;
    if (!fits || overlaps) {
        // Returns the negated value count the caller needs room for. The stream is untouched,
        // since process has not been called.
        napi_create_double(env, -static_cast<double>(capacity * channels), &result);
        return result;
    }
    size_t written = 0;
    const velumor_status status =
        velumor_stream_process(stream->stream, frames > 0 ? static_cast<const int16_t*>(data) : nullptr, frames,
                               static_cast<int16_t*>(into) + offset, capacity, &written);
    if (status != VELUMOR_OK) return ThrowStatus(env, status, velumor_error_message());
    // The count is in values (frames × channels), matching the units of `offset`.
    napi_create_double(env, static_cast<double>(written * channels), &result);
    return result;
}

napi_value Finish(napi_env env, napi_callback_info info) {
    Stream* stream = OpenStreamArgument(env, info);
    if (stream == nullptr) return nullptr;
    Use use(stream);
    if (!use.Owned()) return ThrowBusy(env);
    // With no new input, max_output(0) bounds what flushing the stream's held samples can give.
    const size_t capacity = velumor_stream_max_output(stream->stream, 0);
    const size_t values = capacity * static_cast<size_t>(stream->channels);
    if (stream->output.size() < values) stream->output.resize(values);
    size_t written = 0;
    const velumor_status status = velumor_stream_finish(stream->stream, stream->output.data(), capacity, &written);
    if (status != VELUMOR_OK) return ThrowStatus(env, status, velumor_error_message());
    return Written(env, stream, written);
}

napi_value Reset(napi_env env, napi_callback_info info) {
    Stream* stream = OpenStreamArgument(env, info);
    if (stream == nullptr) return nullptr;
    Use use(stream);
    if (!use.Owned()) return ThrowBusy(env);
    const velumor_status status = velumor_stream_reset(stream->stream);
    // On success undefined is returned, since nullptr from a callback reads as undefined in JS.
    if (status != VELUMOR_OK) ThrowStatus(env, status, velumor_error_message());
    return nullptr;
}

// Latency and Offset only read the stream and do not take the busy flag.
napi_value Latency(napi_env env, napi_callback_info info) {
    Stream* stream = OpenStreamArgument(env, info);
    if (stream == nullptr) return nullptr;
    napi_value result = nullptr;
    napi_create_double(env, static_cast<double>(velumor_stream_latency(stream->stream)), &result);
    return result;
}

napi_value Offset(napi_env env, napi_callback_info info) {
    Stream* stream = OpenStreamArgument(env, info);
    if (stream == nullptr) return nullptr;
    napi_value result = nullptr;
    napi_create_double(env, velumor_stream_offset(stream->stream), &result);
    return result;
}

// Uses ReadStream rather than OpenStream, so an already closed handle is accepted. The Stream
// itself lives on until the handle is collected, while its output memory is released here.
napi_value Destroy(napi_env env, napi_callback_info info) {
    napi_value args[1];
    Stream* stream = nullptr;
    if (!Arguments(env, info, 1, args) || !ReadStream(env, args[0], &stream)) return nullptr;
    Use use(stream);
    if (!use.Owned()) return ThrowBusy(env);
    velumor_stream_destroy(stream->stream);
    stream->stream = nullptr;
    // Swapping with an empty vector frees the buffer's capacity, which clear() would keep.
    std::vector<int16_t>().swap(stream->output);
    return nullptr;
}

}  // namespace

bool DefineStreamFunctions(napi_env env, napi_value exports) {
    const napi_property_descriptor functions[] = {
        {"createStream", nullptr, CreateStream, nullptr, nullptr, nullptr, napi_enumerable, nullptr},
        {"process", nullptr, Process, nullptr, nullptr, nullptr, napi_enumerable, nullptr},
        {"processInto", nullptr, ProcessInto, nullptr, nullptr, nullptr, napi_enumerable, nullptr},
        {"finish", nullptr, Finish, nullptr, nullptr, nullptr, napi_enumerable, nullptr},
        {"reset", nullptr, Reset, nullptr, nullptr, nullptr, napi_enumerable, nullptr},
        {"latency", nullptr, Latency, nullptr, nullptr, nullptr, napi_enumerable, nullptr},
        {"offset", nullptr, Offset, nullptr, nullptr, nullptr, napi_enumerable, nullptr},
        {"destroy", nullptr, Destroy, nullptr, nullptr, nullptr, napi_enumerable, nullptr},
    };
    return napi_define_properties(env, exports, sizeof functions / sizeof functions[0], functions) == napi_ok;
}

}  // namespace velumor_js
