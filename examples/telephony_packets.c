/*
 * Speech to a phone line: 24000 Hz speech, as realtime speech services send
 * it, to 8000 Hz G.711 mu-law in packets of exactly 160 bytes, one every
 * 20 ms, paced on the monotonic clock. Half-way through the first
 * utterance the caller speaks up (barge-in): the audio not yet sent is
 * dropped, the stream is reset, and a second utterance starts on it.
 *
 *   telephony_packets [--no-pace] [--packets FILE] SPEECH
 *
 * SPEECH is a mono sound file; at any other rate it is first brought to
 * 24000 Hz (e.g. samples/speech-22050.wav). Both utterances speak it.
 * --packets writes the packets sent, back to back, to FILE ("-": standard
 * output, and the report goes to standard error); --no-pace sends each
 * packet as soon as it is ready.
 *
 * The report gives the cost of each packet (conversion and encoding, the
 * median and the largest) and the latency: what the stream holds back,
 * its frame, and the packet itself.
 */
#define _POSIX_C_SOURCE 200809L

#include <sndfile.h>
#include <velumor_stream.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum {
    kSpeechRate = 24000,
    kLineRate = 8000,
    kPacket = 160,           /* bytes: 20 ms of 8000 Hz mu-law */
    kChunk = 480,            /* samples: 20 ms at 24000 Hz, as the speech arrives */
    kUlawSilence = 0xFF      /* the code of sample 0, padding the last packet */
};
static const long kPacketNanoseconds = 20000000L;

typedef struct {
    int16_t* samples;
    size_t length;
    int rate;
} Speech;

/* Turns one utterance into packets, one at a time: the speech goes in
 * 20 ms chunks, and its converted samples wait here until they fill a
 * packet. */
typedef struct {
    velumor_stream* stream;
    const int16_t* speech;
    size_t length;
    size_t position;      /* speech samples given to the stream */
    int finished;         /* the stream has given its last samples */
    int16_t* pending;     /* converted samples not yet in a packet */
    size_t held;
    size_t capacity;
    size_t latest_latency;  /* the most the stream held back after a whole chunk, 8000 Hz samples */
} Packetizer;

static int Fail(const char* what) {
    fprintf(stderr, "telephony_packets: %s: %s\n", what, velumor_error_message());
    return 1;
}

static size_t Larger(size_t a, size_t b) { return a > b ? a : b; }

/* All of a stream's output for the whole input, in a buffer the caller frees. */
static int16_t* ConvertWhole(velumor_stream* stream, const int16_t* input, size_t count, size_t* length) {
    const size_t capacity = velumor_stream_max_output(stream, count) + velumor_stream_max_output(stream, 0);
    int16_t* output = malloc(Larger(capacity, 1) * sizeof *output);
    size_t got = 0;
    size_t tail = 0;
    if (output == NULL || velumor_stream_process(stream, input, count, output, capacity, &got) != VELUMOR_OK ||
        velumor_stream_finish(stream, output + got, capacity - got, &tail) != VELUMOR_OK) {
        free(output);
        return NULL;
    }
    *length = got + tail;
    return output;
}

/* Reads a mono file and brings it to 24000 Hz. */
static int LoadSpeech(const char* path, Speech* speech) {
    SF_INFO info;
    memset(&info, 0, sizeof info);
    SNDFILE* file = sf_open(path, SFM_READ, &info);
    if (file == NULL) {
        fprintf(stderr, "telephony_packets: %s: %s\n", path, sf_strerror(NULL));
        return 1;
    }
    if (info.channels != 1 || info.frames <= 0) {
        fprintf(stderr, "telephony_packets: %s: mono speech expected\n", path);
        sf_close(file);
        return 1;
    }
    int16_t* samples = malloc((size_t)info.frames * sizeof *samples);
    const sf_count_t read = samples ? sf_readf_short(file, samples, info.frames) : 0;
    sf_close(file);
    if (read != info.frames) {
        fprintf(stderr, "telephony_packets: %s: cannot be read whole\n", path);
        free(samples);
        return 1;
    }
    speech->rate = info.samplerate;
    speech->samples = samples;
    speech->length = (size_t)read;
    if (info.samplerate == kSpeechRate) return 0;

    velumor_stream_config config;
    velumor_stream_config_init(&config, info.samplerate, kSpeechRate, 1);
    velumor_stream* stream;
    if (velumor_stream_create(&config, &stream) != VELUMOR_OK) return Fail("speech rate");
    speech->samples = ConvertWhole(stream, samples, speech->length, &speech->length);
    velumor_stream_destroy(stream);
    free(samples);
    return speech->samples ? 0 : Fail("speech to 24000 Hz");
}

/* Starts an utterance on the stream, new or cut off: the samples owed from
 * the last one, in the stream and in the packet buffer, are dropped. */
static void StartUtterance(Packetizer* p, const int16_t* speech, size_t length) {
    velumor_stream_reset(p->stream);
    p->speech = speech;
    p->length = length;
    p->position = 0;
    p->finished = 0;
    p->held = 0;
}

/* Makes the next packet: 1 when there is one, 0 at the end of the
 * utterance, -1 on failure. The last packet is padded with silence. */
static int NextPacket(Packetizer* p, uint8_t packet[kPacket]) {
    while (p->held < kPacket && !p->finished) {
        int16_t* free_space = p->pending + p->held;
        const size_t room = p->capacity - p->held;
        size_t got = 0;
        velumor_status status;
        if (p->position < p->length) {
            const size_t left = p->length - p->position;
            const size_t count = left < kChunk ? left : kChunk;
            status = velumor_stream_process(p->stream, p->speech + p->position, count, free_space, room, &got);
            p->position += count;
            /* A part chunk at the end waits for the finish; it is no delay of the flow. */
            if (count == kChunk) p->latest_latency = Larger(p->latest_latency, velumor_stream_latency(p->stream));
        } else {
            status = velumor_stream_finish(p->stream, free_space, room, &got);
            p->finished = 1;
        }
        if (status != VELUMOR_OK) return -1;
        p->held += got;
    }
    if (p->held == 0) return 0;
    const size_t take = p->held < kPacket ? p->held : kPacket;
    velumor_ulaw_encode(p->pending, take, packet);
    memset(packet + take, kUlawSilence, kPacket - take);
    p->held -= take;
    memmove(p->pending, p->pending + take, p->held * sizeof *p->pending);
    return 1;
}

static long long Nanoseconds(const struct timespec* t) { return (long long)t->tv_sec * 1000000000LL + t->tv_nsec; }

static long long Now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return Nanoseconds(&t);
}

static void AddPacketTime(struct timespec* t) {
    t->tv_nsec += kPacketNanoseconds;
    if (t->tv_nsec >= 1000000000L) {
        t->tv_nsec -= 1000000000L;
        t->tv_sec += 1;
    }
}

static int CompareNanoseconds(const void* a, const void* b) {
    const long long x = *(const long long*)a;
    const long long y = *(const long long*)b;
    return (x > y) - (x < y);
}

/* Of sorted values; 0 for none. */
static double Median(const long long* sorted, size_t count) { return count ? (double)sorted[count / 2] : 0.0; }
static double Largest(const long long* sorted, size_t count) { return count ? (double)sorted[count - 1] : 0.0; }

typedef struct {
    int pace;
    FILE* packets;        /* where sent packets go, or NULL */
    FILE* report;
    struct timespec deadline;  /* of the next packet */
    long long* costs;          /* nanoseconds making each packet */
    long long* lateness;       /* nanoseconds each send came after its deadline */
    size_t sent;
} Sender;

/* Speaks one utterance, packet by packet, until it ends or `stop_after`
 * packets have gone; returns the packets sent, or -1 on failure. */
static long Speak(Packetizer* p, Sender* s, size_t stop_after) {
    uint8_t packet[kPacket];
    size_t count = 0;
    while (count < stop_after) {
        const long long start = Now();
        const int made = NextPacket(p, packet);
        const long long cost = Now() - start;
        if (made < 0) return -1;
        if (made == 0) break;
        if (s->pace) {
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &s->deadline, NULL);
            s->lateness[s->sent] = Now() - Nanoseconds(&s->deadline);
            AddPacketTime(&s->deadline);
        }
        if (s->packets != NULL && fwrite(packet, 1, kPacket, s->packets) != kPacket) return -1;
        s->costs[s->sent++] = cost;
        ++count;
    }
    return (long)count;
}

static int Usage(void) {
    fprintf(stderr, "usage: telephony_packets [--no-pace] [--packets FILE] SPEECH\n");
    return 2;
}

int main(int argc, char** argv) {
    Sender sender = {1, NULL, stdout, {0, 0}, NULL, NULL, 0};
    const char* packets_path = NULL;
    const char* speech_path = NULL;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--no-pace") == 0) {
            sender.pace = 0;
        } else if (strcmp(argv[i], "--packets") == 0 && i + 1 < argc) {
            packets_path = argv[++i];
        } else if (argv[i][0] == '-' || speech_path != NULL) {
            return Usage();
        } else {
            speech_path = argv[i];
        }
    }
    if (speech_path == NULL) return Usage();
    if (packets_path != NULL) {
        const int to_stdout = strcmp(packets_path, "-") == 0;
        sender.packets = to_stdout ? stdout : fopen(packets_path, "wb");
        if (to_stdout) sender.report = stderr;
        if (sender.packets == NULL) {
            fprintf(stderr, "telephony_packets: %s cannot be written\n", packets_path);
            return 1;
        }
    }

    Speech speech;
    if (LoadSpeech(speech_path, &speech) != 0) return 1;

    velumor_stream_config config;
    velumor_stream_config_init(&config, kSpeechRate, kLineRate, 1);
    Packetizer packetizer;
    memset(&packetizer, 0, sizeof packetizer);
    if (velumor_stream_create(&config, &packetizer.stream) != VELUMOR_OK) return Fail("create");
    velumor_filter_design design;
    velumor_design_filter(kSpeechRate, kLineRate, 0, 0, NULL, 0, &design);

    /* Room for a packet's worth short of full, plus the most one call gives. */
    packetizer.capacity = kPacket - 1 + Larger(velumor_stream_max_output(packetizer.stream, kChunk),
                                               velumor_stream_max_output(packetizer.stream, 0));
    packetizer.pending = malloc(packetizer.capacity * sizeof *packetizer.pending);
    /* The exact output length round(n / 3) gives the packets of a whole utterance. */
    const size_t line_samples = (speech.length * kLineRate + kSpeechRate / 2) / kSpeechRate;
    const size_t whole = (line_samples + kPacket - 1) / kPacket;
    sender.costs = malloc((2 * whole + 1) * sizeof *sender.costs);
    sender.lateness = calloc(2 * whole + 1, sizeof *sender.lateness);
    if (packetizer.pending == NULL || sender.costs == NULL || sender.lateness == NULL) return 1;

    clock_gettime(CLOCK_MONOTONIC, &sender.deadline);
    StartUtterance(&packetizer, speech.samples, speech.length);
    const long first = Speak(&packetizer, &sender, whole / 2);
    /* Barge-in: what was converted but not sent is dropped with the reset. */
    const size_t dropped = packetizer.held + velumor_stream_latency(packetizer.stream);
    StartUtterance(&packetizer, speech.samples, speech.length);
    const long second = first < 0 ? -1 : Speak(&packetizer, &sender, (size_t)-1);
    if (second < 0) return Fail("packets");

    qsort(sender.costs, sender.sent, sizeof *sender.costs, CompareNanoseconds);
    qsort(sender.lateness, sender.sent, sizeof *sender.lateness, CompareNanoseconds);
    FILE* out = sender.report;
    fprintf(out, "speech: %s, %.2f s at %d Hz, %zu samples at %d Hz\n", speech_path,
            (double)speech.length / kSpeechRate, speech.rate, speech.length, kSpeechRate);
    fprintf(out, "%d -> %d Hz, G.711 mu-law, packets of %d bytes every 20 ms%s\n", kSpeechRate, kLineRate,
            kPacket, sender.pace ? ", paced" : ", unpaced");
    fprintf(out, "utterance 1: %ld of %zu packets sent, then barge-in: reset, %zu samples dropped\n", first,
            whole, dropped);
    fprintf(out, "utterance 2: %ld packets for its %zu samples at %d Hz\n", second, line_samples, kLineRate);
    fprintf(out, "per packet, conversion + encoding: median %.1f us, max %.1f us over %zu packets\n",
            Median(sender.costs, sender.sent) / 1e3, Largest(sender.costs, sender.sent) / 1e3, sender.sent);
    fprintf(out, "latency: the stream holds back up to %zu samples (%.2f ms at %d Hz) after each 20 ms chunk, "
            "in frames of %.1f ms; a packet adds %d ms\n", packetizer.latest_latency,
            (double)packetizer.latest_latency * 1e3 / kLineRate, kLineRate, design.frame_duration * 1e3,
            (int)(kPacketNanoseconds / 1000000L));
    if (sender.pace) {
        fprintf(out, "pacing: sends came after their deadlines by a median %.0f us, at most %.0f us\n",
                Median(sender.lateness, sender.sent) / 1e3, Largest(sender.lateness, sender.sent) / 1e3);
    }

    if (sender.packets != NULL && sender.packets != stdout) fclose(sender.packets);
    free(sender.costs);
    free(sender.lateness);
    free(packetizer.pending);
    free(speech.samples);
    velumor_stream_destroy(packetizer.stream);
    return 0;
}
