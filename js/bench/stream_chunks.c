/*
 * The C side of js/bench/native_speed.js: converts the raw 16-bit mono
 * signal on standard input in chunks of CHUNK samples through the stream
 * library, PASSES times, and prints the seconds of each pass (creation
 * excluded, finishing included), one a line. Each chunk's output goes to a
 * new allocation that is kept to the end of the pass, as the JavaScript
 * side hands out a new array per chunk that its caller may keep.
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

/* Room for `values` outputs (at least one, so that malloc never gives NULL for none). */
static int16_t* NewOutput(size_t values) {
    int16_t* output = malloc((values > 0 ? values : 1) * sizeof *output);
    if (output == NULL) Fail("out of memory");
    return output;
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

    const size_t chunks = (count + chunk - 1) / chunk;
    int16_t** outputs = malloc((chunks + 1) * sizeof *outputs);
    if (outputs == NULL) Fail("out of memory");
    for (int pass = 0; pass < passes; ++pass) {
        velumor_stream* stream = NULL;
        if (velumor_stream_create(&config, &stream) != VELUMOR_OK) Fail(velumor_error_message());
        size_t got = 0;
        size_t kept = 0;
        const double start = Now();
        for (size_t at = 0; at < count; at += chunk) {
            const size_t n = count - at < chunk ? count - at : chunk;
            const size_t capacity = velumor_stream_max_output(stream, n);
            int16_t* output = outputs[kept++] = NewOutput(capacity);
            if (velumor_stream_process(stream, input + at, n, output, capacity, &got) != VELUMOR_OK) {
                Fail(velumor_error_message());
            }
        }
        const size_t capacity = velumor_stream_max_output(stream, 0);
        int16_t* output = outputs[kept++] = NewOutput(capacity);
        if (velumor_stream_finish(stream, output, capacity, &got) != VELUMOR_OK) Fail(velumor_error_message());
        while (kept > 0) free(outputs[--kept]);
        printf("%.9f\n", Now() - start);
        velumor_stream_destroy(stream);
    }
    free(outputs);
    return 0;
}
