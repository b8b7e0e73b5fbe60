// Builds the upsampler's output lanes (up_output_lanes.h): each group's
// first sample and lane starts, the distinct blocks, and their coefficients.
#include "kernels/layout/up_output_lanes.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace velumor {

namespace {

// Half of int's maximum, so that a table's size in bytes checked against it, even doubled, still
// fits an int.
constexpr std::int64_t kMostBytes = std::numeric_limits<int>::max() / 2;

// Rejects the geometry before anything is allocated. Each lane's sums read Work[b + 1 + k] for k <
// G and filter rows F - p and F - p - 1, so every BaseIndex and Phase is checked here.
bool GeometryFits(const int* baseIndex, const int* phase, int outputLength, int factor, int g,
                  int workLength, int lanes, int tile) {
    if (lanes < 1 || tile < 1 || factor < 1 || g < 1 || outputLength < 1) return false;
    if (std::int64_t{workLength} * 8 > kMostBytes) return false;
    for (int j = 0; j < outputLength; ++j) {
        // Widened to 64 bits so that b + 1 + G cannot overflow an int before the comparison.
        if (baseIndex[j] < 0 || baseIndex[j] + 1 + std::int64_t{g} > workLength) return false;
        if (phase[j] < 0 || phase[j] >= factor) return false;
    }
    return true;
}

// The filter's coefficient count, F * G + 1: the floats `coefficients` must hold, and the bytes
// laidFrom copies and compares.
std::int64_t TapsOfFilter(const UpOutputLanes& s) { return std::int64_t{s.factor} * s.g + 1; }

// Writes every tap of every lane, zeros included, so that relaying over an existing block leaves
// nothing stale. For example, with F = 4, G = 3, a lane start of 1 and row 3, taps 1 to 3 take
// coefficients 3, 7 and 11 as lower values and 2, 6 and 10 as upper ones; taps 0 and 4 take 0.
void LayBlocks(const UpOutputLanes& s, const float* coefficients, double* blocks) {
    const int w = s.lanes;
    const int rows = s.lowerOnly ? 1 : 2;
    for (int b = 0; b < s.blocks; ++b) {
        double* block = blocks + b * BlockDoubles(s);
        for (int i = 0; i < w; ++i) {
            const int start = s.laneStart.data[b * w + i];
            const int row = s.laneRow.data[b * w + i];
            for (int t = 0; t < s.taps; ++t) {
                // k is the tap in the lane's own window. Row -1 marks a lane past the last output
                // and makes all of its taps zero.
                const int k = t - start;
                const bool inWindow = row >= 0 && k >= 0 && k < s.g;
                const std::int64_t at = std::int64_t{row} + std::int64_t{k} * s.factor;
                // Tap t's lower coefficients sit at tap[0 .. w), and its upper ones (row F - p -
                // 1, hence at - 1) follow at tap[w .. 2w).
                double* tap = block + std::int64_t{t} * rows * w;
                tap[i] = inWindow ? double{coefficients[at]} : 0.0;
                if (!s.lowerOnly) tap[w + i] = inWindow ? double{coefficients[at - 1]} : 0.0;
            }
        }
    }
}

// The whole groups by block (then in frame order); each block's run cut
// into whole tiles first, its leftover groups after all of those.
void OrderGroups(UpOutputLanes& s, int whole) {
    std::vector<int> byBlock(static_cast<std::size_t>(whole));
    for (int group = 0; group < whole; ++group) byBlock[static_cast<std::size_t>(group)] = group;
    // std::sort with the group as tie-break: std::stable_sort's buffer is
    // allocated without throwing and silently done without when that fails.
    std::sort(byBlock.begin(), byBlock.end(), [&](int x, int y) {
        // Sorts by block, with the group index as the tie-break, so equal blocks stay in frame
        // order without a stable sort.
        return s.block.data[x] != s.block.data[y] ? s.block.data[x] < s.block.data[y] : x < y;
    });
    s.order = NewAlignedZeroedArray<int>(whole);
    std::vector<int> leftOver;
    int shared = 0;
    for (std::size_t run = 0; run < byBlock.size();) {
        std::size_t end = run;
        while (end < byBlock.size() && s.block.data[byBlock[end]] == s.block.data[byBlock[run]]) ++end;
        // Cuts each block's run down to whole tiles. For example, with tile 3 and seven groups of
        // one block, six go to the shared part and one is left over.
        const std::size_t tiled = run + (end - run) / static_cast<std::size_t>(s.tile) * static_cast<std::size_t>(s.tile);
        for (std::size_t i = run; i < tiled; ++i) s.order.data[shared++] = byBlock[i];
        // Leftovers are gathered across runs, which are visited in block order, so they follow all
        // the shared groups ordered by block.
        leftOver.insert(leftOver.end(), byBlock.begin() + static_cast<std::ptrdiff_t>(tiled),
                        byBlock.begin() + static_cast<std::ptrdiff_t>(end));
        run = end;
    }
    s.sharedGroups = shared;
    std::copy(leftOver.begin(), leftOver.end(), s.order.data + shared);
}

// Work widened, then zeros as far as a group's taps reach past it.
AlignedArray<double> NewWork(const UpOutputLanes& s) {
    // Past the widened samples, taps + lanes zeros keep a group's reads of Work[first + t] inside
    // the array.
    return NewAlignedZeroedArray<double>(std::int64_t{s.workLength} + s.taps + s.lanes);
}

}  // namespace


std::unique_ptr<UpOutputLanes> MakeUpOutputLanes(const int* baseIndex, const int* phase,
                                                 int outputLength, int factor, int g,
                                                 int workLength, int lanes, int tile,
                                                 bool coefficientsFixed) {
    if (!GeometryFits(baseIndex, phase, outputLength, factor, g, workLength, lanes, tile)) {
        return nullptr;
    }
    auto s = std::make_unique<UpOutputLanes>();
    s->lanes = lanes;
    s->factor = factor;
    s->g = g;
    s->outputs = outputLength;
    s->groups = (outputLength + lanes - 1) / lanes;
    s->tile = tile;
    s->workLength = workLength;
    s->coefficientsFixed = coefficientsFixed;
    const auto members = [&](int group) { return std::min(lanes, outputLength - group * lanes); };
    // The widest gap between BaseIndex values inside one group. With G = 4 and bases 10, 10, 11,
    // 11, the spread is 1 and there are 5 taps, so that every lane's G-tap window fits.
    int spread = 0;
    for (int group = 0; group < s->groups; ++group) {
        const int* base = baseIndex + std::int64_t{group} * lanes;
        const auto [low, high] = std::minmax_element(base, base + members(group));
        spread = std::max(spread, *high - *low);
    }
    s->taps = g + spread;
    // A group's lanes as (start, row) pairs, the key of its block.
    std::map<std::vector<int>, int> blockOf;
    std::vector<int> key(static_cast<std::size_t>(2 * lanes));
    std::vector<std::vector<int>> keys;
    s->first = NewAlignedZeroedArray<int>(s->groups);
    s->block = NewAlignedZeroedArray<int>(s->groups);
    for (int group = 0; group < s->groups; ++group) {
        const int j0 = group * lanes;
        const int low = *std::min_element(baseIndex + j0, baseIndex + j0 + members(group));
        // Adds 1 because the sums start at Work[b + 1].
        s->first.data[group] = low + 1;
        for (int i = 0; i < lanes; ++i) {
            const bool output = i < members(group);
            // A lane past the last output gets the key (0, -1), so that partial groups with equal
            // members share a block.
            key[static_cast<std::size_t>(2 * i)] = output ? baseIndex[j0 + i] - low : 0;
            key[static_cast<std::size_t>(2 * i + 1)] = output ? factor - phase[j0 + i] : -1;
        }
        const auto [at, added] = blockOf.emplace(key, static_cast<int>(keys.size()));
        if (added) keys.push_back(key);
        s->block.data[group] = at->second;
    }
    s->blocks = static_cast<int>(keys.size());
    // Must run after every group's block is set. It orders only the whole groups (outputLength /
    // lanes); a partial last group is left out of `order`.
    OrderGroups(*s, outputLength / lanes);
    // Bounds the block table, which also bounds the int64 offsets LayBlocks computes.
    if (std::int64_t{s->blocks} * s->taps * 2 * lanes * 8 > kMostBytes) return nullptr;
    s->laneStart = NewAlignedZeroedArray<int>(std::int64_t{s->blocks} * lanes);
    s->laneRow = NewAlignedZeroedArray<int>(std::int64_t{s->blocks} * lanes);
    for (int b = 0; b < s->blocks; ++b) {
        for (int i = 0; i < lanes; ++i) {
            s->laneStart.data[b * lanes + i] = keys[static_cast<std::size_t>(b)][static_cast<std::size_t>(2 * i)];
            s->laneRow.data[b * lanes + i] = keys[static_cast<std::size_t>(b)][static_cast<std::size_t>(2 * i + 1)];
        }
    }
    return s;
}

UpOutputLanesScratch MakeUpOutputLanesScratch(const UpOutputLanes& s, const float* coefficients) {
    UpOutputLanesScratch scratch = MakeUpOutputLanesBlocks(s, coefficients);
    scratch.work = NewWork(s);
    return scratch;
}

UpOutputLanesScratch MakeUpOutputLanesBlocks(const UpOutputLanes& s, const float* coefficients) {
    UpOutputLanesScratch scratch;
    AlignedArray<double> blocks = NewAlignedZeroedArray<double>(std::int64_t{s.blocks} * BlockDoubles(s));
    LayBlocks(s, coefficients, blocks.data);
    // Fixed coefficients go behind a shared const pointer that other kernels' scratch can copy.
    // Writable ones are kept with a copy of the floats they were laid out from.
    if (s.coefficientsFixed) {
        scratch.fixedBlocks = std::make_shared<const AlignedArray<double>>(std::move(blocks));
    } else {
        scratch.ownBlocks = std::move(blocks);
        const std::int64_t taps = TapsOfFilter(s);
        scratch.laidFrom = NewZeroedArray<float>(taps);
        std::memcpy(scratch.laidFrom.get(), coefficients, sizeof(float) * static_cast<std::size_t>(taps));
    }
    return scratch;
}

UpOutputLanesScratch ShareUpOutputLanesScratch(const UpOutputLanes& s,
                                               const UpOutputLanesScratch& other) {
    // Lays the blocks out again from the other kernel's last copy; RelayOutputLanesIfWritten then
    // catches any later change.
    if (!s.coefficientsFixed) return MakeUpOutputLanesScratch(s, other.laidFrom.get());
    UpOutputLanesScratch scratch;
    // Copies the pointer, so the blocks live until the last kernel sharing them is gone.
    scratch.fixedBlocks = other.fixedBlocks;
    scratch.work = NewWork(s);
    return scratch;
}

void RelayOutputLanesIfWritten(const UpOutputLanes& s, const float* coefficients,
                               UpOutputLanesScratch& scratch) {
    if (s.coefficientsFixed) return;
    const auto bytes = sizeof(float) * static_cast<std::size_t>(TapsOfFilter(s));
    // A bytewise comparison: identical bits skip the relay, and any changed bit causes one.
    if (std::memcmp(scratch.laidFrom.get(), coefficients, bytes) == 0) return;
    // Lays the blocks out before updating the copy, so that the next frame compares against what
    // the blocks now hold.
    LayBlocks(s, coefficients, scratch.ownBlocks.data);
    std::memcpy(scratch.laidFrom.get(), coefficients, bytes);
}

}  // namespace velumor
