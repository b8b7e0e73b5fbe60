// The vector code of each instruction set: the algorithms compiled for it
// (isa/*.cpp, each one instantiation of isa/code_of.h), with the vector
// width their layouts are built for.
#ifndef VELUMOR_KERNELS_ISA_VECTOR_CODE_H
#define VELUMOR_KERNELS_ISA_VECTOR_CODE_H

#include "kernels/down_kernel.h"
#include "kernels/frame_copy.h"
#include "kernels/up_kernel.h"

namespace velumor {

struct VectorCode {
    int lanes = 0;   // doubles a vector
    int window = 0;  // grid values a group of slot-lane outputs picks from
    int outputGroups = 0;  // output-lane groups run side by side
    FrameCopy copy = nullptr;  // for scales that are exactly floats
    DownConvert downStripes = nullptr;
    UpConvert upSlotLanes = nullptr;
    UpConvert upOutputLanes = nullptr;
};

// Each set's code; empty where this build's architecture lacks the set. The
// caller checks that the processor runs it.
VectorCode Avx512Code();
VectorCode Avx2Code();
VectorCode Sse2Code();
VectorCode NeonCode();
VectorCode Simd128Code();

}  // namespace velumor

#endif
