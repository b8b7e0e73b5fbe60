// The copy of a frame into a converter's Work, as floats, times a whole
// scale (1 for the downsampler, Factor for the upsampler).
#ifndef VELUMOR_KERNELS_FRAME_COPY_H
#define VELUMOR_KERNELS_FRAME_COPY_H

namespace velumor {

// dst[i] = src[i] * scale, for i < count, the product rounded once to a float.
using FrameCopy = void (*)(const short* src, float* dst, int count, int scale);

// The plain copies, for every path and scale.
void CopyFrame(const short* src, float* dst, int count, int scale);  // scale 1
void CopyScaledFrame(const short* src, float* dst, int count, int scale);

// A vector copy multiplies in float: the product of a sample and a scale
// that is exactly a float rounds once, as the double product does.
bool ExactInFloat(int scale);

}  // namespace velumor

#endif
