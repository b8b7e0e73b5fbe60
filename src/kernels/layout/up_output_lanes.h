// The upsampler's layout of outputs in lanes, for a vector of `lanes`
// doubles: the plan, fixed at construction, and the scratch.
//
// A group holds `lanes` consecutive outputs, one a lane, and forms both sums
// of every lane at once, so that no lane computes a value no output uses.
// Output j's sums read Work[b + 1 + k] for k < G (b its BaseIndex). The
// group's lanes start at most `spread` samples apart, so its samples of tap
// t are one sample, Work[first + t], broadcast to every lane, for t <
// taps = G + spread; lane i, whose window starts d_i samples after `first`,
// takes coefficient 0 for t < d_i and for t >= d_i + G. A zero term adds
// only a zero to a sum (Work holds finite values), which can at most change
// the sign of a zero sum, and no output can show that sign.
//
// The coefficients are laid out per group in the order the loop reads them:
// tap by tap, `lanes` coefficients of the lower sums (row F - p_i, p_i the
// lane's phase) and `lanes` of the upper ones (row F - p_i - 1). Groups with
// the same starts and phases share one block. The kernel runs `tile` groups
// side by side: first tiles of groups that share a block, which load each
// tap's coefficients once for all of them, then the groups left over, in
// the order of their blocks. Where no output shows its upper sum
// (kernels/upper_sums.h), the blocks hold the lower coefficients only and
// the groups form only the lower sums. The blocks are laid out when the
// kernel is built. Where the converter's coefficients are fixed, they never
// change: the kernels of converters with the same plan and coefficients (a
// stream's channels) share them, read-only. Where the coefficients can be
// written (a CUpSampler's are public), each kernel has its own and lays them
// out again on the first frame after they were.
#ifndef VELUMOR_KERNELS_LAYOUT_UP_OUTPUT_LANES_H
#define VELUMOR_KERNELS_LAYOUT_UP_OUTPUT_LANES_H

#include <cstdint>
#include <memory>

#include "common/aligned_array.h"

namespace velumor {

struct UpOutputLanes {
    int lanes = 0;    // doubles a vector: 2, 4 or 8
    int factor = 0;   // F
    int g = 0;        // taps per sum
    int outputs = 0;  // OutputLength
    int groups = 0;   // outputs / lanes, rounded up
    int taps = 0;     // G + spread: terms per lane a group forms
    int tile = 0;     // groups side by side
    int sharedGroups = 0;  // the first of `order`, in tiles that share a block
    int blocks = 0;   // distinct coefficient blocks
    int workLength = 0;           // floats of Work the sums read
    bool coefficientsFixed = false;  // the converter's coefficients never change
    bool lowerOnly = false;  // the blocks hold the lower coefficients alone
    AlignedArray<int> first;  // per group: Work index of its samples of tap 0
    AlignedArray<int> block;  // per group: its coefficient block
    AlignedArray<int> order;  // the whole groups, in the order the kernel takes them
    // Per block and lane: the tap at which the lane's own window starts, and
    // its lower row F - p (-1 for a lane past the last output: zeros).
    AlignedArray<int> laneStart;
    AlignedArray<int> laneRow;
};

// Doubles of one coefficient block: per tap, the lanes' lower coefficients,
// then (unless lowerOnly) their upper ones.
inline std::int64_t BlockDoubles(const UpOutputLanes& plan) {
    return std::int64_t{plan.taps} * (plan.lowerOnly ? 1 : 2) * plan.lanes;
}

// What the kernel reads besides the plan: the coefficient blocks (blocks x
// BlockDoubles), shared where the coefficients are fixed, else its own with
// the coefficients they were laid out from; and Work, widened each frame.
struct UpOutputLanesScratch {
    std::shared_ptr<const AlignedArray<double>> fixedBlocks;
    AlignedArray<double> ownBlocks;
    std::unique_ptr<float[]> laidFrom;  // F * G + 1
    AlignedArray<double> work;          // workLength, widened, then zeros
    const double* Blocks() const { return fixedBlocks ? fixedBlocks->data : ownBlocks.data; }
};

// The layout for an upsampler with these positions, for vectors of `lanes`
// doubles; null when a sum has no taps, a position or phase lies outside
// the frame's Work and filter, or the tables' sizes in bytes would not fit
// an int.
std::unique_ptr<UpOutputLanes> MakeUpOutputLanes(const int* baseIndex, const int* phase,
                                                 int outputLength, int factor, int g,
                                                 int workLength, int lanes, int tile,
                                                 bool coefficientsFixed);

// The scratch of a plan, its blocks laid out from `coefficients`.
UpOutputLanesScratch MakeUpOutputLanesScratch(const UpOutputLanes& plan, const float* coefficients);

// The same without Work: the blocks alone, for other kernels to share.
UpOutputLanesScratch MakeUpOutputLanesBlocks(const UpOutputLanes& plan, const float* coefficients);

// The scratch of another kernel of the same plan and coefficients: the
// blocks of `other`, shared where the coefficients are fixed and laid out
// again otherwise, and Work of its own.
UpOutputLanesScratch ShareUpOutputLanesScratch(const UpOutputLanes& plan,
                                               const UpOutputLanesScratch& other);

// Lays the blocks out again from `coefficients` where they differ from the
// ones they were laid out from.
void RelayOutputLanesIfWritten(const UpOutputLanes& plan, const float* coefficients,
                               UpOutputLanesScratch& scratch);

}  // namespace velumor

#endif
