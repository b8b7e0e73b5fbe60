/*
 * Entry points that the JavaScript binding calls in place of the ones that
 * take C structs, so that JavaScript never depends on a struct's layout: a
 * stream from its settings as scalars, and a design's figures as an array
 * of doubles. Everything else is <velumor_stream.h> itself.
 */
#include <stddef.h>

#include <velumor_stream.h>

#include <emscripten.h>

EMSCRIPTEN_KEEPALIVE velumor_status velumor_wasm_stream_create(
    int input_rate, int output_rate, int channels, int builtin, double frame_duration,
    const char* coefficient_file, int taps, int factor, velumor_stream** stream) {
    velumor_stream_config config;
    velumor_stream_config_init(&config, input_rate, output_rate, channels);
    config.filter = builtin ? VELUMOR_FILTER_BUILTIN : VELUMOR_FILTER_DESIGNED;
    config.frame_duration = frame_duration;
    config.coefficient_file = coefficient_file;
    config.taps = taps;
    config.factor = factor;
    return velumor_stream_create(&config, stream);
}

/* The number of doubles velumor_wasm_design_filter() writes to figures. */
#define VELUMOR_WASM_DESIGN_FIGURES 10

/* figures: taps, factor, filter rate, cutoff, Kaiser beta, frame duration,
 * passband edge, passband deviation, stopband edge, worst component. */
EMSCRIPTEN_KEEPALIVE velumor_status velumor_wasm_design_filter(int input_rate, int output_rate,
                                                               int taps, int factor,
                                                               float* coefficients,
                                                               size_t capacity, double* figures) {
    velumor_filter_design design;
    const velumor_status status = velumor_design_filter(input_rate, output_rate, taps, factor,
                                                        coefficients, capacity, &design);
    if (status != VELUMOR_OK && status != VELUMOR_ERROR_OUTPUT_SIZE) return status;
    const double values[VELUMOR_WASM_DESIGN_FIGURES] = {
        design.taps,           design.factor,          design.filter_rate,
        design.cutoff_hz,      design.kaiser_beta,     design.frame_duration,
        design.passband_edge_hz, design.passband_deviation_db, design.stopband_edge_hz,
        design.worst_component_db};
    for (int i = 0; i < VELUMOR_WASM_DESIGN_FIGURES; ++i) figures[i] = values[i];
    return status;
}
