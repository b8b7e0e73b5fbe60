/*
 * Resident memory of one stream: the process's VmRSS before the stream is
 * created, once it is, and after one second of audio went through every
 * channel in 20 ms chunks (which touches each channel's scratch), with the
 * designed filter. One stream a run, so that nothing freed before is
 * counted; the program's own buffers hold one chunk.
 *
 *   velumor_stream_memory IN_RATE OUT_RATE CHANNELS
 */
#include <velumor_stream.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* VmRSS of this process in kB, or -1 where /proc is not there. */
static long ResidentKb(void) {
    FILE* status = fopen("/proc/self/status", "r");
    if (status == NULL) return -1;
    char line[256];
    long kb = -1;
    while (fgets(line, sizeof line, status) != NULL) {
        if (strncmp(line, "VmRSS:", 6) == 0) kb = strtol(line + 6, NULL, 10);
    }
    fclose(status);
    return kb;
}

static int Fail(void) {
    fprintf(stderr, "velumor_stream_memory: %s\n", velumor_error_message());
    return 1;
}

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: velumor_stream_memory IN_RATE OUT_RATE CHANNELS\n");
        return 2;
    }
    velumor_stream_config config;
    velumor_stream_config_init(&config, atoi(argv[1]), atoi(argv[2]), atoi(argv[3]));
    const size_t chunk = (size_t)config.input_rate / 50 + 1;
    const size_t channels = (size_t)config.channels;
    int16_t* input = malloc(chunk * channels * sizeof *input);
    if (input == NULL) return 1;
    const long before = ResidentKb();

    velumor_stream* stream = NULL;
    if (velumor_stream_create(&config, &stream) != VELUMOR_OK) return Fail();
    const long created = ResidentKb();
    size_t capacity = velumor_stream_max_output(stream, chunk);
    if (velumor_stream_max_output(stream, 0) > capacity) capacity = velumor_stream_max_output(stream, 0);
    int16_t* output = malloc(capacity * channels * sizeof *output);
    if (output == NULL) return 1;
    size_t got = 0;
    for (size_t done = 0; done < (size_t)config.input_rate; done += chunk) {
        for (size_t i = 0; i < chunk * channels; ++i) {
            input[i] = (int16_t)((int)(((done * channels + i) * 7919u) % 20001u) - 10000);
        }
        if (velumor_stream_process(stream, input, chunk, output, capacity, &got) != VELUMOR_OK) return Fail();
    }
    if (velumor_stream_finish(stream, output, capacity, &got) != VELUMOR_OK) return Fail();
    const long converted = ResidentKb();
    printf("%s -> %s Hz, %s channels: VmRSS %ld kB before, %ld kB created (+%ld), %ld kB after 1 s (+%ld)\n",
           argv[1], argv[2], argv[3], before, created, created - before, converted, converted - before);
    velumor_stream_destroy(stream);
    free(output);
    free(input);
    return 0;
}
