/*
 * Exposes velumor_design_filter as designFilter(inputRate, outputRate, taps, factor). It returns
 * an object holding a Float32Array of coefficients and the design's figures. The library is called
 * twice with the same arguments. The first call passes no buffer, only to learn the tap count. The
 * second fills a typed array of exactly that size. Library failures become JS errors that carry
 * the status as their code.
 */
#include "design_binding.h"

#include <velumor_stream.h>

#include "napi_helpers.h"

namespace velumor_js {

namespace {

napi_value DesignFilter(napi_env env, napi_callback_info info) {
    napi_value args[4];
    int32_t inputRate = 0;
    int32_t outputRate = 0;
    int32_t taps = 0;
    int32_t factor = 0;
    if (!Arguments(env, info, 4, args) || !ReadInt(env, args[0], "inputRate", &inputRate) ||
        !ReadInt(env, args[1], "outputRate", &outputRate) || !ReadInt(env, args[2], "taps", &taps) ||
        !ReadInt(env, args[3], "factor", &factor)) {
        return nullptr;
    }
    // The first call only sizes the coefficients.
    velumor_filter_design design{};
    velumor_status status = velumor_design_filter(inputRate, outputRate, taps, factor, nullptr, 0, &design);
    // With a zero-size buffer the call is expected to report VELUMOR_ERROR_OUTPUT_SIZE, having set
    // design.taps. Any other status is thrown as an error.
    if (status != VELUMOR_ERROR_OUTPUT_SIZE) return ThrowStatus(env, status, velumor_error_message());
    void* data = nullptr;
    const auto count = static_cast<size_t>(design.taps);
    // The coefficients are written straight into the Float32Array's buffer, so the second call
    // needs no copy afterwards.
    napi_value coefficients = NewTypedArrayToFill(env, napi_float32_array, sizeof(float), count, &data);
    if (coefficients == nullptr) return nullptr;
    // This time the buffer holds exactly design.taps floats, the size the first call reported.
    status = velumor_design_filter(inputRate, outputRate, taps, factor, static_cast<float*>(data), count, &design);
    if (status != VELUMOR_OK) return ThrowStatus(env, status, velumor_error_message());

    napi_value result = nullptr;
    // Each figure becomes a JS number under a camelCase name. The first failing step ends the
    // chain and nullptr is returned.
    if (napi_create_object(env, &result) != napi_ok ||
        napi_set_named_property(env, result, "coefficients", coefficients) != napi_ok ||
        !SetNumber(env, result, "taps", design.taps) || !SetNumber(env, result, "factor", design.factor) ||
        !SetNumber(env, result, "filterRate", design.filter_rate) ||
        !SetNumber(env, result, "cutoffHz", design.cutoff_hz) ||
        !SetNumber(env, result, "kaiserBeta", design.kaiser_beta) ||
        !SetNumber(env, result, "frameDuration", design.frame_duration) ||
        !SetNumber(env, result, "passbandEdgeHz", design.passband_edge_hz) ||
        !SetNumber(env, result, "passbandDeviationDb", design.passband_deviation_db) ||
        !SetNumber(env, result, "stopbandEdgeHz", design.stopband_edge_hz) ||
        !SetNumber(env, result, "worstComponentDb", design.worst_component_db)) {
        return nullptr;
    }
    return result;
}

}  // namespace

bool DefineDesignFunctions(napi_env env, napi_value exports) {
    const napi_property_descriptor functions[] = {
        {"designFilter", nullptr, DesignFilter, nullptr, nullptr, nullptr, napi_enumerable, nullptr},
    };
    // The count 1 is written out by hand. It must grow along with the descriptor array.
    return napi_define_properties(env, exports, 1, functions) == napi_ok;
}

}  // namespace velumor_js
