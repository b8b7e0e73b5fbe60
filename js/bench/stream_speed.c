/*
 * The C stream library's x real time on the signal and chunks that
 * js/bench/speed_core.js times through WebAssembly: 120 s of speech-band
 * tones in 20 ms chunks, the median of nine passes, each pass going round
 * every pair. Usage: stream_speed
 */
#define _POSIX_C_SOURCE 199309L
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <velumor_stream.h>

/* kPasses is odd, so after sorting, times[p][kPasses / 2] is the single middle pass, the median:
   index 4 of nine. */
enum { kPairs = 2, kPasses = 9 };
/* Each row is {input rate, output rate}. The row's signal is generated at its input rate. */
static const int kRates[kPairs][2] = {{22050, 8000}, {24000, 8000}};
static const double kSeconds = 120.0;
static const double kPi = 3.14159265358979323846;

static double Now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

/* Generates rate × 120 s samples, e.g. 22050 × 120 = 2,646,000. The fixed seed gives every run and
   every pass the same signal. */
static int16_t* SpeechBand(int rate, size_t* count) {
    *count = (size_t)lround(rate * kSeconds);
    int16_t* samples = malloc(*count * sizeof *samples);
    uint32_t seed = 1;
    for (size_t i = 0; i < *count; ++i) {
        seed = seed * 1103515245u + 12345u;
        const double t = (double)i / rate;
        const double tones = sin(2 * kPi * 300 * t) + 0.5 * sin(2 * kPi * 1100 * t) +
                             0.25 * sin(2 * kPi * 2900 * t);
        /* Tone amplitudes 1 + 0.5 + 0.25 scaled by 9000 peak below 15,750. Bits 16–25 of the
           generator give 0..1023, minus 512 is −512..511. The sum therefore stays inside the int16
           range. */
        samples[i] = (int16_t)lround(9000 * tones + (double)((seed >> 16) & 0x3ff) - 512);
    }
    return samples;
}

static double Convert(int from, int to, const int16_t* input, size_t count) {
    velumor_stream_config config;
    velumor_stream_config_init(&config, from, to, 1);
    velumor_stream* stream = NULL;
    if (velumor_stream_create(&config, &stream) != VELUMOR_OK) {
        fprintf(stderr, "%s\n", velumor_error_message());
        exit(1);
    }
    /* 20 ms of input: 22050 × 0.02 = 441 and 24000 × 0.02 = 480 samples. Both divide 120 s exactly
       into 6000 chunks. */
    const size_t chunk = (size_t)lround(from * 0.02);
    size_t capacity = velumor_stream_max_output(stream, chunk);
    /* One buffer serves both process and finish, so it takes the larger of the two maxima. */
    if (velumor_stream_max_output(stream, 0) > capacity) capacity = velumor_stream_max_output(stream, 0);
    int16_t* output = malloc(capacity * sizeof *output);
    size_t got = 0;
    /* Timing starts after creation and allocation and includes finish. */
    const double start = Now();
    for (size_t at = 0; at < count; at += chunk) {
        const size_t n = count - at < chunk ? count - at : chunk;
        /* Each chunk overwrites the last one's output. Only the time is used, not the samples. */
        velumor_stream_process(stream, input + at, n, output, capacity, &got);
    }
    velumor_stream_finish(stream, output, capacity, &got);
    const double elapsed = Now() - start;
    velumor_stream_destroy(stream);
    free(output);
    return elapsed;
}

/* Returns −1, 0 or 1 by comparison rather than subtraction, as qsort's comparator. */
static int Ascending(const void* a, const void* b) {
    const double x = *(const double*)a;
    const double y = *(const double*)b;
    return (x > y) - (x < y);
}

int main(void) {
    int16_t* inputs[kPairs];
    size_t counts[kPairs];
    double times[kPairs][kPasses];
    for (int p = 0; p < kPairs; ++p) inputs[p] = SpeechBand(kRates[p][0], &counts[p]);
    for (int pass = 0; pass < kPasses; ++pass) {
        for (int p = 0; p < kPairs; ++p) times[p][pass] = Convert(kRates[p][0], kRates[p][1], inputs[p], counts[p]);
    }
    for (int p = 0; p < kPairs; ++p) {
        qsort(times[p], kPasses, sizeof times[p][0], Ascending);
        /* Signal seconds over the median pass time: a median of 0.06 s gives 120 / 0.06 = 2000 x
           real time. */
        printf("C native %d -> %d: %.0f x real time\n", kRates[p][0], kRates[p][1],
               kSeconds / times[p][kPasses / 2]);
        free(inputs[p]);
    }
    return 0;
}
