/*
 * The C side of js/bench/native_speed.js: converts the raw 16-bit mono
 * signal on standard input in chunks of CHUNK samples through the stream
 * library, PASSES times, and prints the seconds of each pass (creation
 * excluded, finishing included), one a line.
 * Usage: stream_chunks FROM TO CHUNK PASSES [builtin] < signal.raw
 */
#define _POSIX_C_SOURCE 199309L
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <velumor_stream.h>

static double Now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

static int16_t* ReadAll(size_t* count) {
    size_t capacity = 1 << 20;
    size_t used = 0;
    int16_t* samples = malloc(capacity * sizeof *samples);
    size_t got;
    while (samples && (got = fread(samples + used, sizeof *samples, capacity - used, stdin)) > 0) {
        used += got;
        if (used == capacity) samples = realloc(samples, (capacity *= 2) * sizeof *samples);
    }
    *count = used;
    return samples;
}

static void Fail(const char* what) {
    fprintf(stderr, "stream_chunks: %s\n", what);
    exit(1);
}

int main(int argc, char** argv) {
    if (argc < 5) Fail("usage: stream_chunks FROM TO CHUNK PASSES [builtin] < signal.raw");
    velumor_stream_config config;
    velumor_stream_config_init(&config, atoi(argv[1]), atoi(argv[2]), 1);
    if (argc > 5 && strcmp(argv[5], "builtin") == 0) config.filter = VELUMOR_FILTER_BUILTIN;
    const size_t chunk = (size_t)atol(argv[3]);
    const int passes = atoi(argv[4]);
    size_t count = 0;
    const int16_t* input = ReadAll(&count);
    if (input == NULL || chunk == 0) Fail("no input or no chunk");

    for (int pass = 0; pass < passes; ++pass) {
        velumor_stream* stream = NULL;
        if (velumor_stream_create(&config, &stream) != VELUMOR_OK) Fail(velumor_error_message());
        size_t capacity = velumor_stream_max_output(stream, chunk);
        if (velumor_stream_max_output(stream, 0) > capacity) capacity = velumor_stream_max_output(stream, 0);
        int16_t* output = malloc(capacity * sizeof *output);
        size_t got = 0;
        const double start = Now();
        for (size_t at = 0; at < count; at += chunk) {
            const size_t n = count - at < chunk ? count - at : chunk;
            if (velumor_stream_process(stream, input + at, n, output, capacity, &got) != VELUMOR_OK) {
                Fail(velumor_error_message());
            }
        }
        if (velumor_stream_finish(stream, output, capacity, &got) != VELUMOR_OK) Fail(velumor_error_message());
        printf("%.9f\n", Now() - start);
        velumor_stream_destroy(stream);
        free(output);
    }
    return 0;
}
