// Whether an upsampler's outputs show their upper sums at all. An output is
// v = Upper x float(B) + Lower x float(A), stored by the sample store rule.
// Where Upper is zero and float(B) is finite, Upper x B is a zero and v is
// Lower x A up to the sign of a zero, which no stored sample shows: such an
// output needs only its lower sum.
#ifndef VELUMOR_KERNELS_UPPER_SUMS_H
#define VELUMOR_KERNELS_UPPER_SUMS_H

#include "kernels/up_view.h"

namespace velumor {

// True where every output of the view's frame can skip its upper sum, now
// and on every later frame: its coefficients and weights cannot change
// (coefficientsFixed), every UpperWeight is zero, and no upper sum of
// samples Work can hold (16-bit samples times the factor) can reach the
// largest float, for any phase row: sum over k of |C[r + k L]| x 32768 x L
// stays below a quarter of it, a margin far wider than the sums' rounding.
bool UpperSumsUnseen(const UpView& view);

}  // namespace velumor

#endif
