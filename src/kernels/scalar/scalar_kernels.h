// The scalar kernels: the literal definitions, one output at a time. They
// take every geometry, and every other kernel must match them bit for bit.
#ifndef VELUMOR_KERNELS_SCALAR_SCALAR_KERNELS_H
#define VELUMOR_KERNELS_SCALAR_SCALAR_KERNELS_H

#include "kernels/down_kernel.h"
#include "kernels/up_kernel.h"

namespace velumor {

void ConvertDownScalar(const DownView& view, DownLayout& unused, short* dst);
void ConvertUpScalar(const UpView& view, UpLayout& unused, short* dst);

}  // namespace velumor

#endif
