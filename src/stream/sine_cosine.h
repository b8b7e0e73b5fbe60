// Sine and cosine that give the same bits on every platform: the C
// libraries' sin and cos differ in their last bit (and glibc's and
// emscripten's disagree on a few of the arguments a design uses), so the
// design does not take them from there.
#ifndef VELUMOR_STREAM_SINE_COSINE_H
#define VELUMOR_STREAM_SINE_COSINE_H

namespace velumor::stream {

struct SineCosine {
    double sine;
    double cosine;
};

// sin(x) and cos(x), each evaluated to about 100 bits with double-double
// arithmetic and rounded once to the nearest double: correctly rounded
// but for arguments within 2^-100 or so of a rounding boundary. Plain
// IEEE double arithmetic, no fused multiply-add and no library call, so
// every platform gives the same result. For |x| below 2^19.
SineCosine SinCos(double x);

}  // namespace velumor::stream

#endif
