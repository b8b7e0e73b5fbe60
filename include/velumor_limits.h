/*
 * Velumor's limits: the ranges every interface takes (the stream library's
 * C functions, the velumor tool's options and the Python package), in one
 * place. Compiles as C99 and as C++; <velumor_stream.h> includes it.
 */
#ifndef VELUMOR_LIMITS_H
#define VELUMOR_LIMITS_H

/* Sampling rates, in whole Hz. */
#define VELUMOR_MIN_RATE 1
#define VELUMOR_MAX_RATE 1000000

/* Interleaved channels of one stream. */
#define VELUMOR_MAX_CHANNELS 256

/* Seconds per converter frame (0 lets the stream choose). */
#define VELUMOR_MAX_FRAME_DURATION 10.0

/* Coefficients of a filter: a coefficient file's entries, or a designed
 * filter's L * G + 1 (at least 3: G even and at least 2). */
#define VELUMOR_MIN_TAPS 3
#define VELUMOR_MAX_TAPS 1000000

/* Factor L of the fine polyphase grid (the grid runs at L x the input rate). */
#define VELUMOR_MAX_FACTOR 1024

/* The least stopband a designed filter must reach, by Kaiser's estimate
 * for its length: a tap count too short for it cannot shape the band at
 * all (its window would be rectangular) and is refused. */
#define VELUMOR_MIN_DESIGN_ATTENUATION_DB 21.0

#endif
