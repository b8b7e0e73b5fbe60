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
// mixed and stored as soon as its taps are done. Where the plan is lower
// only (no output shows its upper sum), each tap is one multiply-add per
// group, from blocks of half the size, and each output is Lower x A.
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

    // Groups group[0 .. Count - 1], side by side, in kBlocks runs of equal
    // length whose groups share a block: each tap loads a run's
    // coefficients once for all of its groups (kBlocks == Count: each group
    // its own block).
    template <int Count, int kBlocks, bool kLowerOnly>
    static void Groups(const Frame& f, const int* group) {
        constexpr int kRun = Count / kBlocks;
        static_assert(kRun * kBlocks == Count, "runs of equal length");
        constexpr int kTapStride = kLowerOnly ? W : 2 * W;
        const double* c[kBlocks];
        const double* x[Count];
        Vec lower[Count];
        Vec upper[Count];
#pragma GCC unroll 16
        for (int b = 0; b < kBlocks; ++b) c[b] = f.blocks + f.blockSize * f.block[group[b * kRun]];
#pragma GCC unroll 16
        for (int p = 0; p < Count; ++p) {
            x[p] = f.work + f.first[group[p]];
            lower[p] = Ops::Zero();
            upper[p] = Ops::Zero();
        }
        // taps >= 1 (MakeUpOutputLanes): with a loop that may run zero
        // times, GCC keeps the sums in memory.
        int t = 0;
        do {
            Vec lowerTap = Ops::Zero();
            Vec upperTap = Ops::Zero();
#pragma GCC unroll 16
            for (int p = 0; p < Count; ++p) {
                if (p % kRun == 0) {
                    lowerTap = Ops::Load(c[p / kRun]);
                    if constexpr (!kLowerOnly) upperTap = Ops::Load(c[p / kRun] + W);
                }
                const Vec sample = Ops::Broadcast(x[p][t]);
                lower[p] = Ops::MulAdd(sample, lowerTap, lower[p]);
                if constexpr (!kLowerOnly) upper[p] = Ops::MulAdd(sample, upperTap, upper[p]);
            }
#pragma GCC unroll 16
            for (int b = 0; b < kBlocks; ++b) c[b] += kTapStride;
        } while (++t < f.taps);
#pragma GCC unroll 16
        for (int p = 0; p < Count; ++p) {
            const std::ptrdiff_t j = std::ptrdiff_t{group[p]} * W;
            const Vec lowerPart = Ops::Mul(Ops::LoadFloats(f.lowerWeight + j), Ops::ThroughFloat(lower[p]));
            if constexpr (kLowerOnly) {
                Ops::StoreSamples(f.dst + j, lowerPart);
            } else {
                Ops::StoreSamples(f.dst + j, Ops::MulAdd(Ops::LoadFloats(f.upperWeight + j),
                                                         Ops::ThroughFloat(upper[p]), lowerPart));
            }
        }
    }

    template <int Count, bool kLowerOnly>
    static void Tile(const Frame& f, const int* group) {
        bool shared = true;
        for (int p = 1; p < Count; ++p) shared = shared && f.block[group[p]] == f.block[group[0]];
        if (shared) {
            Groups<Count, 1, kLowerOnly>(f, group);
        } else {
            Groups<Count, Count, kLowerOnly>(f, group);
        }
    }

    // The last 1 .. Count groups.
    template <int Count, bool kLowerOnly>
    static void Remainder(const Frame& f, const int* group, int left) {
        if (left == Count) {
            Tile<Count, kLowerOnly>(f, group);
        } else if constexpr (Count > 1) {
            Remainder<Count - 1, kLowerOnly>(f, group, left);
        }
    }

    template <bool kLowerOnly>
    static void ConvertFrame(const UpOutputLanes& s, const Frame& f, int left) {
        constexpr int kSideBySide = Ops::kOutputGroups;
        const int whole = s.outputs / W;
        const int* order = s.order.data;
        int i = 0;
        if constexpr (kLowerOnly) {
            // Two shared tiles at a time: with one sum a group, one tile
            // leaves the multiply-add units waiting on their latency.
            for (; i + 2 * kSideBySide <= s.sharedGroups; i += 2 * kSideBySide) {
                if (f.block[order[i]] == f.block[order[i + kSideBySide]]) {
                    Groups<2 * kSideBySide, 1, true>(f, order + i);
                } else {
                    Groups<2 * kSideBySide, 2, true>(f, order + i);
                }
            }
        }
        for (; i < s.sharedGroups; i += kSideBySide) {
            Groups<kSideBySide, 1, kLowerOnly>(f, order + i);
        }
        for (; i + kSideBySide <= whole; i += kSideBySide) {
            Tile<kSideBySide, kLowerOnly>(f, order + i);
        }
        Remainder<kSideBySide - 1, kLowerOnly>(f, order + i, whole - i);
        if (left == 0) return;
        // The last, partial group through copies padded with zero weights,
        // so that nothing past the outputs is read or written: a frame whose
        // group 0 is that group.
        const int last = whole * W;
        float upperPad[W] = {};
        float lowerPad[W] = {};
        short samples[W];
        std::memcpy(upperPad, f.upperWeight + last, sizeof(float) * static_cast<unsigned>(left));
        std::memcpy(lowerPad, f.lowerWeight + last, sizeof(float) * static_cast<unsigned>(left));
        const Frame partial{f.first + whole, f.block + whole, f.blocks, f.work, upperPad,
                            lowerPad, samples, f.blockSize, f.taps};
        const int group = 0;
        Groups<1, 1, kLowerOnly>(partial, &group);
        std::memcpy(f.dst + last, samples, sizeof(short) * static_cast<unsigned>(left));
    }

    static void Convert(const UpView& v, UpLayout& layout, short* dst) {
        const UpOutputLanes& s = *layout.outputLanes;
        UpOutputLanesScratch& scratch = layout.outputScratch;
        RelayOutputLanesIfWritten(s, v.coefficients, scratch);
        WidenFloats<Ops>(v.work, scratch.work.data, s.workLength);
        const Frame f{s.first.data, s.block.data, scratch.Blocks(), scratch.work.data,
                      v.upperWeight, v.lowerWeight, dst,
                      static_cast<std::ptrdiff_t>(BlockDoubles(s)), s.taps};
        const int left = s.outputs % W;
        if (s.lowerOnly) {
            ConvertFrame<true>(s, f, left);
        } else {
            ConvertFrame<false>(s, f, left);
        }
    }
};

}  // namespace
}  // namespace velumor

#endif
