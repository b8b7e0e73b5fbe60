/*
 * Velumor streams: sampling-rate conversion of interleaved 16-bit PCM in
 * chunks of any size.
 *
 * A stream cuts its input into frames itself, primes its converters so that
 * their delay falls on a whole output sample, and pads and trims the end, so
 * that:
 *  - the output does not depend on how the input was cut: any sequence of
 *    velumor_stream_process() calls (of 0, 1 or any number of samples) gives
 *    the same samples, bit for bit, as one call with the whole input;
 *  - output sample m of a channel stands for the input at time
 *    m / output_rate (the converters' delay is taken out; see
 *    velumor_stream_offset() for the one case where it cannot be);
 *  - after velumor_stream_finish(), each channel has exactly
 *    round(n * output_rate / input_rate) samples for n input samples
 *    (halves rounded up);
 *  - channel c of the output is, bit for bit, what a mono stream of channel c
 *    of the input gives.
 *
 * Filters: by default (VELUMOR_FILTER_DESIGNED) every rate pair gets a filter
 * designed for it, run on a polyphase grid L times finer than the input
 * rate, so that the whole conversion is clean: tones up to 0.85 x the lower
 * Nyquist frequency keep their level, and what else the output holds lies
 * about 90 dB or more below them (velumor_design_filter() reports the
 * figures of each pair). VELUMOR_FILTER_BUILTIN runs <velumor.h>'s own
 * short filters for 22050 <-> 8000 Hz instead, bit for bit what CDownSampler
 * and CUpSampler give (faster, and much less clean). A coefficient file
 * overrides both.
 *
 * Counts ("samples") are per channel throughout: a buffer of `count` samples
 * of a stream with C channels holds count * C int16_t values, interleaved.
 *
 * Memory: every buffer is allocated by velumor_stream_create(). Processing
 * allocates nothing, does no I/O and takes no lock. No function creates a
 * file; the only file any of them reads is a coefficient file the caller
 * names.
 *
 * Threading: one stream serves one thread at a time. Separate streams share
 * nothing and may run on separate threads at once. The message of
 * velumor_error_message() is kept per thread.
 *
 * Errors: every function that can fail returns a velumor_status; on failure
 * nothing has been consumed or written, and velumor_error_message() tells
 * what was wrong, on the calling thread, until its next failing call.
 *
 * Binary interface: libVelumorStream.so.2 (symbols versioned
 * VELUMOR_STREAM_2) keeps these functions and the layout of the structs
 * below for every release of major version 2.
 *
 * This header compiles as C99 and as C++.
 */
#ifndef VELUMOR_STREAM_H
#define VELUMOR_STREAM_H

#include <stddef.h>
#include <stdint.h>

#include "velumor_limits.h"

#if defined(_WIN32)
#  if defined(VELUMOR_STREAM_BUILDING)
#    define VELUMOR_STREAM_API __declspec(dllexport)
#  else
#    define VELUMOR_STREAM_API __declspec(dllimport)
#  endif
#else
#  define VELUMOR_STREAM_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Results. 0 is success; every error is negative. */
typedef enum velumor_status {
    VELUMOR_OK = 0,
    VELUMOR_ERROR_ARGUMENT = -1,   /* a null pointer or a value out of range */
    VELUMOR_ERROR_RATE = -2,       /* a rate that is not a whole number of Hz in
                                      1 .. VELUMOR_MAX_RATE, or equal rates */
    VELUMOR_ERROR_CHANNELS = -3,   /* channels outside 1 .. VELUMOR_MAX_CHANNELS */
    VELUMOR_ERROR_FRAME = -4,      /* a frame duration whose frames do not hold
                                      whole numbers of samples at both rates */
    VELUMOR_ERROR_FILE = -5,       /* the coefficient file cannot be read */
    VELUMOR_ERROR_DESIGN = -6,     /* no filter can be designed as asked */
    VELUMOR_ERROR_OUTPUT_SIZE = -7, /* the output buffer is too small */
    VELUMOR_ERROR_FINISHED = -8,   /* the stream was already finished */
    VELUMOR_ERROR_MEMORY = -9      /* memory could not be had */
} velumor_status;

/* Which filter a stream runs when it is given no coefficient file. */
typedef enum velumor_filter {
    /* A filter designed for the rate pair (velumor_design_filter()), on the
     * fine polyphase grid, both directions: the clean default. */
    VELUMOR_FILTER_DESIGNED = 0,
    /* The built-in filters of CDownSampler and CUpSampler, for 22050 ->
     * 8000 Hz and 8000 -> 22050 Hz only, in 20 ms frames by default: the
     * frame classes' output bit for bit, aligned and trimmed. */
    VELUMOR_FILTER_BUILTIN = 1
} velumor_filter;

/* How a stream is built. Initialise with velumor_stream_config_init(), then
 * change what differs; fields left as initialised take their defaults. */
typedef struct velumor_stream_config {
    int input_rate;    /* Hz, 1 .. VELUMOR_MAX_RATE */
    int output_rate;   /* Hz, 1 .. VELUMOR_MAX_RATE, not input_rate */
    int channels;      /* interleaved channels, 1 .. VELUMOR_MAX_CHANNELS */
    velumor_filter filter;  /* default VELUMOR_FILTER_DESIGNED */
    /* Seconds per converter frame, up to 10; 0 picks one: 20 ms for the
     * built-in filters; for a designed filter, the frame its design assumes
     * (velumor_filter_design.frame_duration); otherwise about 20 ms of
     * whole samples at both rates. Frames must hold whole numbers of
     * samples at both rates (VELUMOR_ERROR_FRAME names one that does). */
    double frame_duration;
    /* Coefficient file (see <velumor.h>), read at creation and not kept;
     * NULL for the filter chosen by `filter`. With a factor L, the file
     * runs in CUpSampler's fine-grid algorithm, either direction: of its
     * taps entries, the centre L * G + 1 are used, G = taps / L (taps - 1
     * for L = 1), so a file of L * G + 1 entries, as velumor_design_filter()
     * gives, is used whole. Without a factor, going down only, it runs in
     * CDownSampler (taps coefficients at the input rate). */
    const char* coefficient_file;
    /* With a file: the entries it holds (required). With a designed filter:
     * its coefficient count L * G + 1 with G even (0 chooses). Must be 0
     * with the built-in filters. */
    int taps;
    /* Factor L of the fine grid, 0 .. 1024. With a file: the factor it was
     * designed for (required going up; 0 going down runs CDownSampler).
     * With a designed filter: 0 chooses. Must be 0 with the built-in
     * filters. */
    int factor;
} velumor_stream_config;

typedef struct velumor_stream velumor_stream;

/* Sets every field to its default for the given rates and channels. */
VELUMOR_STREAM_API void velumor_stream_config_init(velumor_stream_config* config, int input_rate,
                                                   int output_rate, int channels);

/* Builds a stream. On success *stream is the new stream, to be released with
 * velumor_stream_destroy(); on failure *stream is NULL. */
VELUMOR_STREAM_API velumor_status velumor_stream_create(const velumor_stream_config* config,
                                                        velumor_stream** stream);

/* Releases a stream; NULL is ignored. */
VELUMOR_STREAM_API void velumor_stream_destroy(velumor_stream* stream);

/* With input_count > 0: the most output samples (per channel) that
 * velumor_stream_process() with input_count samples can give, whatever the
 * stream holds: floor((input_count + I - 1) / I) * O for frames of I input
 * and O output samples. With input_count 0: the most that
 * velumor_stream_finish() can give. A buffer of the larger of
 * velumor_stream_max_output(stream, largest chunk) and
 * velumor_stream_max_output(stream, 0) samples serves every call. */
VELUMOR_STREAM_API size_t velumor_stream_max_output(const velumor_stream* stream,
                                                    size_t input_count);

/* Output samples (per channel) that the stream holds back: the input it has
 * taken stands for this many more output samples than it has given, and
 * velumor_stream_finish() gives exactly this many. It changes with every
 * call (the steady value is reached after the first frame or two): a stream
 * gives output a whole frame at a time, and drops the converters' delay
 * from its first outputs. */
VELUMOR_STREAM_API size_t velumor_stream_latency(const velumor_stream* stream);

/* How far the output lies from its exact alignment, in output samples
 * (positive: late). 0 for every stream but one whose converter delays by
 * a half input sample that no priming can make whole: a coefficient file
 * on the fine grid whose G is odd, at rates whose ratio rules it out (e.g. 8000 -> 22050 Hz with 137 taps and factor 8: G = 17, a delay of
 * 8.5 input or 23.428 output samples, of which 23 are taken out: 0.428).
 * Designed and built-in filters are always aligned. */
VELUMOR_STREAM_API double velumor_stream_offset(const velumor_stream* stream);

/* Converts input_count samples per channel from input (input_count *
 * channels values, interleaved; may be NULL when input_count is 0) and
 * writes what is ready to output, which holds output_capacity samples per
 * channel; *output_count receives the samples written per channel. input and
 * output must not overlap. With VELUMOR_ERROR_OUTPUT_SIZE nothing is taken
 * or written: repeat the call with a larger buffer. */
VELUMOR_STREAM_API velumor_status velumor_stream_process(velumor_stream* stream,
                                                         const int16_t* input,
                                                         size_t input_count, int16_t* output,
                                                         size_t output_capacity,
                                                         size_t* output_count);

/* Ends the stream: writes the rest of its output, so that each channel has
 * its exact length. Nothing may be processed after it (the calls fail with
 * VELUMOR_ERROR_FINISHED). */
VELUMOR_STREAM_API velumor_status velumor_stream_finish(velumor_stream* stream, int16_t* output,
                                                        size_t output_capacity,
                                                        size_t* output_count);

/* Makes the stream as new, finished or not: the input it holds and the
 * output it owes are dropped, and the next velumor_stream_process() gives,
 * bit for bit, what a newly created stream of the same config would. For
 * a caller that stops one signal to start another (e.g. speech cut off by
 * the listener): cheaper than destroying and creating, and allocates
 * nothing. Fails only for a NULL stream. */
VELUMOR_STREAM_API velumor_status velumor_stream_reset(velumor_stream* stream);

/* The message of the last failure on the calling thread ("" if none). */
VELUMOR_STREAM_API const char* velumor_error_message(void);

/* A short fixed text for a status. */
VELUMOR_STREAM_API const char* velumor_status_text(velumor_status status);

/* A designed conversion: its filter, and what the whole conversion does to
 * pure tones at -6 dBFS (filter, interpolation on the grid and the 16-bit
 * sample store together, for the frame it runs in). */
typedef struct velumor_filter_design {
    int taps;                 /* coefficients: factor * G + 1, G even */
    int factor;               /* L: the grid is L times the input rate */
    double filter_rate;       /* Hz the filter runs at: the input rate times L */
    double cutoff_hz;         /* of the Kaiser-windowed sinc */
    double kaiser_beta;
    double frame_duration;    /* seconds per frame the stream picks for it */
    double passband_edge_hz;  /* tones from 0 Hz up to here ... */
    double passband_deviation_db;  /* ... keep their level within +/- this */
    double stopband_edge_hz;  /* tones from here up leave nothing in the band */
    double worst_component_db;  /* the worst other component in the output's
                                   band, relative to the tone (e.g. -96.4) */
} velumor_filter_design;

/* Designs the conversion that a stream from input_rate to output_rate runs
 * with VELUMOR_FILTER_DESIGNED and no coefficient file: taps 0 and factor 0
 * choose them, as a stream does; other values are checked as a stream
 * checks them. coefficients receives design->taps floats when capacity
 * allows; with coefficients NULL or capacity too small, only *design is
 * filled and the call returns VELUMOR_ERROR_OUTPUT_SIZE, so a caller can
 * size its array. Takes well under 50 ms for any rates. */
VELUMOR_STREAM_API velumor_status velumor_design_filter(int input_rate, int output_rate, int taps,
                                                        int factor, float* coefficients,
                                                        size_t capacity,
                                                        velumor_filter_design* design);

/* Writes count coefficients as a coefficient file ("index value" lines,
 * each value reading back as the same float). */
VELUMOR_STREAM_API velumor_status velumor_write_coefficients(const char* path,
                                                             const float* coefficients,
                                                             size_t count);

/* G.711 companding of 16-bit linear samples to 8-bit codes and back, as
 * telephony sends speech at 8000 Hz: mu-law and A-law, byte for byte the
 * codes of ITU-T G.711 (mu-law with its bias of 132 and its clip at 32635,
 * A-law with its even bits inverted, 0x55). A sample is coded from its top
 * 14 bits (mu-law) or 13 bits (A-law), rounded towards minus infinity; a
 * code decodes to the middle of its step, so that decoding, encoding and
 * decoding again gives the first decoded value.
 *
 * count is the number of samples and of codes alike: one uint8_t code per
 * int16_t sample, each coded on its own (interleaved channels need nothing
 * special). samples holds count int16_t values, codes count bytes; both
 * belong to the caller, and nothing is allocated or kept. A NULL samples or
 * codes writes nothing.
 *
 * Overlap: the codes may be written over the samples' own buffer
 * (codes == (uint8_t*)samples: the codes fill its first count bytes), and
 * decoding may read codes from the start of the buffer it writes the samples
 * to (codes == (const uint8_t*)samples, a buffer of count int16_t; decoding
 * runs from the last code to the first). Any other overlap is not allowed.
 *
 * Threading: the functions keep no state; any number of threads may call
 * them at once on separate buffers. */
VELUMOR_STREAM_API void velumor_ulaw_encode(const int16_t* samples, size_t count, uint8_t* codes);
VELUMOR_STREAM_API void velumor_ulaw_decode(const uint8_t* codes, size_t count, int16_t* samples);
VELUMOR_STREAM_API void velumor_alaw_encode(const int16_t* samples, size_t count, uint8_t* codes);
VELUMOR_STREAM_API void velumor_alaw_decode(const uint8_t* codes, size_t count, int16_t* samples);

#ifdef __cplusplus
}
#endif

#endif /* VELUMOR_STREAM_H */
