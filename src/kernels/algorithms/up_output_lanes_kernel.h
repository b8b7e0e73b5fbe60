// The upsampler over the output lanes of layout/up_output_lanes.h, written
// once over an instruction set's operations (ops/*_ops.h) and compiled once
// per set (isa/code_of.h).
//
// Per frame: Work is widened to double. Each group's lanes are its outputs;
// tap by tap in increasing order, as the scalar definition forms its sums,
// one sample broadcast to every lane feeds two multiply-adds, one with the
// block's lower coefficients and one with its upper ones. Ops::kOutputGroups
// groups run side by side, so that the multiply-adds of one sum do not wait
// on each other; where they share a block, each tap loads its coefficients
// once for all of them. The sums never leave the registers: each group is
// mixed and stored as soon as its taps are done.
//
// Everything here has internal linkage, so each instruction set's copy
// stays in the file compiled for it.
#ifndef VELUMOR_KERNELS_ALGORITHMS_UP_OUTPUT_LANES_KERNEL_H
#define VELUMOR_KERNELS_ALGORITHMS_UP_OUTPUT_LANES_KERNEL_H

#include <cstddef>
#include <cstring>

#include "kernels/algorithms/widen.h"
#include "kernels/layout/up_output_lanes.h"
#include "kernels/up_kernel.h"

namespace velumor {
namespace {

template <typename Ops>
struct UpOutputLanesKernel {
    using Vec = typename Ops::Vec;
    static constexpr int W = Ops::kLanes;

    // What the groups read and write, copied out of the plan once a frame:
    // the samples' stores may alias anything, so fields read through the
    // plan would be loaded again after each of them.
    struct Frame {
        const int* first;
        const int* block;
        const double* blocks;
        const double* work;
        const float* upperWeight;  // of the frame's outputs, from group 0's
        const float* lowerWeight;
        short* dst;
        std::ptrdiff_t blockSize;  // doubles a block
        int taps;
    };

    // Groups group[0 .. Count - 1], side by side; with kShared, all of one
    // block, whose coefficients each tap then loads once for all of them.
    template <int Count, bool kShared>
    static void Groups(const Frame& f, const int* group) {
        const double* c[Count];
        const double* x[Count];
        Vec lower[Count];
        Vec upper[Count];
#pragma GCC unroll 16
        for (int p = 0; p < Count; ++p) {
            c[p] = f.blocks + f.blockSize * f.block[group[kShared ? 0 : p]];
            x[p] = f.work + f.first[group[p]];
            lower[p] = Ops::Zero();
            upper[p] = Ops::Zero();
        }
        // taps >= 1 (MakeUpOutputLanes): with a loop that may run zero
        // times, GCC keeps the sums in memory.
        int t = 0;
        do {
            if constexpr (kShared) {
                const Vec lowerTap = Ops::Load(c[0]);
                const Vec upperTap = Ops::Load(c[0] + W);
#pragma GCC unroll 16
                for (int p = 0; p < Count; ++p) {
                    const Vec sample = Ops::Broadcast(x[p][t]);
                    lower[p] = Ops::MulAdd(sample, lowerTap, lower[p]);
                    upper[p] = Ops::MulAdd(sample, upperTap, upper[p]);
                }
                c[0] += 2 * W;
            } else {
#pragma GCC unroll 16
                for (int p = 0; p < Count; ++p) {
                    const Vec sample = Ops::Broadcast(x[p][t]);
                    lower[p] = Ops::MulAdd(sample, Ops::Load(c[p]), lower[p]);
                    upper[p] = Ops::MulAdd(sample, Ops::Load(c[p] + W), upper[p]);
                    c[p] += 2 * W;
                }
            }
        } while (++t < f.taps);
#pragma GCC unroll 16
        for (int p = 0; p < Count; ++p) {
            const std::ptrdiff_t j = std::ptrdiff_t{group[p]} * W;
            const Vec v = Ops::MulAdd(Ops::LoadFloats(f.upperWeight + j), Ops::ThroughFloat(upper[p]),
                                      Ops::Mul(Ops::LoadFloats(f.lowerWeight + j),
                                               Ops::ThroughFloat(lower[p])));
            Ops::StoreSamples(f.dst + j, v);
        }
    }

    template <int Count>
    static void Tile(const Frame& f, const int* group) {
        bool shared = true;
        for (int p = 1; p < Count; ++p) shared = shared && f.block[group[p]] == f.block[group[0]];
        if (shared) {
            Groups<Count, true>(f, group);
        } else {
            Groups<Count, false>(f, group);
        }
    }

    // The last 1 .. Count groups.
    template <int Count>
    static void Remainder(const Frame& f, const int* group, int left) {
        if (left == Count) {
            Tile<Count>(f, group);
        } else if constexpr (Count > 1) {
            Remainder<Count - 1>(f, group, left);
        }
    }

    static void Convert(const UpView& v, UpLayout& layout, short* dst) {
        const UpOutputLanes& s = *layout.outputLanes;
        UpOutputLanesScratch& scratch = layout.outputScratch;
        RelayOutputLanesIfWritten(s, v.coefficients, scratch);
        WidenFloats<Ops>(v.work, scratch.work.data, s.workLength);
        const Frame f{s.first.data, s.block.data, scratch.Blocks(), scratch.work.data,
                      v.upperWeight, v.lowerWeight, dst, std::ptrdiff_t{s.taps} * 2 * W, s.taps};
        const int whole = s.outputs / W;
        const int* order = s.order.data;
        int i = 0;
        for (; i < s.sharedGroups; i += Ops::kOutputGroups) {
            Groups<Ops::kOutputGroups, true>(f, order + i);
        }
        for (; i + Ops::kOutputGroups <= whole; i += Ops::kOutputGroups) {
            Tile<Ops::kOutputGroups>(f, order + i);
        }
        Remainder<Ops::kOutputGroups - 1>(f, order + i, whole - i);
        const int left = s.outputs - whole * W;
        if (left == 0) return;
        // The last, partial group through copies padded with zero weights,
        // so that nothing past the outputs is read or written: a frame whose
        // group 0 is that group.
        const int last = whole * W;
        float upperPad[W] = {};
        float lowerPad[W] = {};
        short samples[W];
        std::memcpy(upperPad, v.upperWeight + last, sizeof(float) * static_cast<unsigned>(left));
        std::memcpy(lowerPad, v.lowerWeight + last, sizeof(float) * static_cast<unsigned>(left));
        const Frame partial{f.first + whole, f.block + whole, f.blocks, f.work, upperPad,
                            lowerPad, samples, f.blockSize, f.taps};
        const int group = 0;
        Groups<1, false>(partial, &group);
        std::memcpy(dst + last, samples, sizeof(short) * static_cast<unsigned>(left));
    }
};

}  // namespace
}  // namespace velumor

#endif
