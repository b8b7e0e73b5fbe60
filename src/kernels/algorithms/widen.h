// Floats to doubles a vector at a time, for the kernels that widen Work or
// the coefficients once a frame so that their inner loops only load,
// multiply and add.
#ifndef VELUMOR_KERNELS_ALGORITHMS_WIDEN_H
#define VELUMOR_KERNELS_ALGORITHMS_WIDEN_H

namespace velumor {
namespace {

// dst[i] = src[i] as a double, for i < count.
template <typename Ops>
void WidenFloats(const float* src, double* dst, int count) {
    constexpr int W = Ops::kLanes;
    int i = 0;
    for (; i + W <= count; i += W) Ops::Store(dst + i, Ops::LoadFloats(src + i));
    for (; i < count; ++i) dst[i] = src[i];
}

}  // namespace
}  // namespace velumor

#endif
