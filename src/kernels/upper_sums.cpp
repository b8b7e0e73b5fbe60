#include "kernels/upper_sums.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

namespace velumor {

bool UpperSumsUnseen(const UpView& v) {
    if (!v.coefficientsFixed || v.factor < 1 || v.g < 1) return false;
    for (int j = 0; j < v.outputLength; ++j) {
        if (v.upperWeight[j] != 0.0f) return false;
    }
    // Upper sums read rows 0 .. L - 1: C[r + k L] for k < G.
    const double largestSample = 32768.0 * v.factor;
    for (int r = 0; r < v.factor; ++r) {
        double magnitude = 0.0;
        for (int k = 0; k < v.g; ++k) {
            magnitude += std::fabs(double{v.coefficients[r + std::int64_t{k} * v.factor]});
        }
        // Written so that a NaN or infinite coefficient fails too.
        if (!(magnitude * largestSample < double{FLT_MAX} / 4.0)) return false;
    }
    return true;
}

}  // namespace velumor
