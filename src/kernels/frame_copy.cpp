/*
 * Plain frame copies into float Work; the scaled one multiplies in double so that each product is
 * rounded only once, to float.
 */
#include "kernels/frame_copy.h"

namespace velumor {

void CopyFrame(const short* src, float* dst, int count, int) {
    for (int i = 0; i < count; ++i) dst[i] = src[i];
}

void CopyScaledFrame(const short* src, float* dst, int count, int scale) {
    for (int i = 0; i < count; ++i) {
        dst[i] = static_cast<float>(static_cast<double>(src[i]) * scale);
    }
}

// Round-trips the scale through float, so it is false for a value such as 16777217, which float
// cannot hold exactly.
bool ExactInFloat(int scale) {
    return static_cast<double>(static_cast<float>(scale)) == static_cast<double>(scale);
}

}  // namespace velumor
