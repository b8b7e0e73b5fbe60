/*
 * Raw 16-bit mono PCM from standard input at one rate to standard output at
 * another, in chunks of whatever size read() gives: the stream library does
 * the framing, alignment and exact length.
 *
 *   convert_stream IN_RATE OUT_RATE [builtin] < in.raw > out.raw
 *
 * e.g. sox speech.wav -t raw - | convert_stream 22050 8000 | aplay -f S16_LE -r 8000
 */
#include <velumor_stream.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { kChunk = 4410 }; /* samples per read: any size works */

static int Fail(const char* what) {
    fprintf(stderr, "convert_stream: %s: %s\n", what, velumor_error_message());
    return 1;
}

static int Write(const int16_t* samples, size_t count) {
    return fwrite(samples, sizeof *samples, count, stdout) == count ? 0 : 1;
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: convert_stream IN_RATE OUT_RATE [builtin]\n");
        return 2;
    }
    velumor_stream_config config;
    velumor_stream_config_init(&config, atoi(argv[1]), atoi(argv[2]), 1);
    if (argc > 3 && strcmp(argv[3], "builtin") == 0) config.filter = VELUMOR_FILTER_BUILTIN;
    velumor_stream* stream;
    if (velumor_stream_create(&config, &stream) != VELUMOR_OK) return Fail("create");

    /* One output buffer for every call: the most a chunk can give, or the
     * most finishing can give, whichever is larger. */
    size_t capacity = velumor_stream_max_output(stream, kChunk);
    const size_t tail = velumor_stream_max_output(stream, 0);
    if (tail > capacity) capacity = tail;
    int16_t in[kChunk];
    int16_t* out = malloc(capacity * sizeof *out);
    if (out == NULL) return 1;

    int status = 0;
    size_t got;
    size_t n;
    while (status == 0 && (n = fread(in, sizeof *in, kChunk, stdin)) > 0) {
        if (velumor_stream_process(stream, in, n, out, capacity, &got) != VELUMOR_OK) {
            status = Fail("process");
        } else {
            status = Write(out, got);
        }
    }
    if (status == 0) {
        if (velumor_stream_finish(stream, out, capacity, &got) != VELUMOR_OK) {
            status = Fail("finish");
        } else {
            status = Write(out, got);
        }
    }
    free(out);
    velumor_stream_destroy(stream);
    return status;
}
