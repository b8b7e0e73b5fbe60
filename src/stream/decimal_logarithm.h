// The decimal logarithm with the same bits on every platform, for the
// design's figures in decibels: the C libraries' log10 differ in the last
// bit.
#ifndef VELUMOR_STREAM_DECIMAL_LOGARITHM_H
#define VELUMOR_STREAM_DECIMAL_LOGARITHM_H

namespace velumor::stream {

// log10(x) for a finite x > 0, evaluated to about 100 bits in
// double-double arithmetic and rounded once to the nearest double.
double Log10(double x);

}  // namespace velumor::stream

#endif
