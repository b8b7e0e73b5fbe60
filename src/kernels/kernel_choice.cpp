// Chooses a path's kernel for a geometry: the path's code, the layout its
// cost model finds cheaper, the plan built once and the scratch beside it.
#include <optional>
#include <utility>

#include "kernels/down_kernel.h"
#include "kernels/isa/vector_code.h"
#include "kernels/scalar/scalar_kernels.h"
#include "kernels/up_kernel.h"
#include "kernels/upper_sums.h"

namespace velumor {

namespace {

// The path's code, empty where this build lacks it or the processor does
// not run it.
VectorCode CodeFor(KernelPath path) {
    if (!KernelPathAvailable(path)) return {};
    switch (path) {
        case KernelPath::kSse2: return Sse2Code();
        case KernelPath::kNeon: return NeonCode();
        case KernelPath::kSimd128: return Simd128Code();
        case KernelPath::kAvx2: return Avx2Code();
        case KernelPath::kAvx512: return Avx512Code();
        default: return {};
    }
}

// The time a frame takes, roughly, in units of one vector multiply-add: the
// slot lanes issue one multiply-add and about one load per vector and tap,
// then store each grid value and pick it back; the output lanes issue two
// multiply-adds and three loads (a sample and two coefficient vectors) per
// group and tap, from coefficient blocks that rarely fit the first-level
// cache, except in tiles of groups that share a block, which load each tap's
// coefficients once. The weights are fitted to the benchmark's factors 3 to
// 256 and frames of 10 ms to 1 s (see docs/performance.md): eight lanes pay
// more per block byte than four, and two-lane slot vectors, one an output,
// pay a store and a pick each. Lower-only output lanes issue one
// multiply-add and two loads per group and tap from blocks of half the
// bytes: about half the time.
double SlotLanesCost(const UpLanes& s) {
    return static_cast<double>(UpLanesVectors(s)) * (s.g + 2) + 2.0 * s.outputs / s.lanes;
}

double OutputLanesCost(const UpOutputLanes& s) {
    const double perGroupAndTap = s.lanes >= 8 ? 3.0 : s.lanes >= 4 ? 2.5 : 1.5;
    const double sharing = 0.7;
    const double sums = s.lowerOnly ? 0.5 : 1.0;
    return sums * perGroupAndTap * s.taps * (s.groups - s.sharedGroups * (1.0 - sharing));
}

}  // namespace

std::optional<DownKernel> DownKernelFor(const DownView& v, KernelPath path) {
    if (!KernelPathAvailable(path)) return std::nullopt;
    DownKernel kernel;
    kernel.path = path;
    if (path == KernelPath::kScalar) {
        kernel.copy = CopyFrame;
        kernel.convert = ConvertDownScalar;
        return kernel;
    }
    const VectorCode code = CodeFor(path);
    if (code.downStripes == nullptr) return std::nullopt;
    std::unique_ptr<DownStripes> stripes = MakeDownStripes(
        v.baseIndex, v.upperWeight, v.lowerWeight, v.outputLength, v.taps, v.workCapacity, code.lanes);
    if (!stripes) return std::nullopt;
    kernel.copy = code.copy;
    kernel.convert = code.downStripes;
    kernel.layout.scratch = MakeDownStripesScratch(*stripes, v.taps);
    kernel.layout.stripes = std::move(stripes);
    return kernel;
}

namespace {

// The kernel, with its scratch or without (a prototype).
std::optional<UpKernel> BuildUpKernel(const UpView& v, KernelPath path, UpLayoutChoice choice,
                                      bool withScratch) {
    if (!KernelPathAvailable(path)) return std::nullopt;
    UpKernel kernel;
    kernel.path = path;
    if (path == KernelPath::kScalar) {
        kernel.copy = v.factor == 1 ? CopyFrame : CopyScaledFrame;
        kernel.convert = ConvertUpScalar;
        return kernel;
    }
    const VectorCode code = CodeFor(path);
    if (code.upSlotLanes == nullptr) return std::nullopt;
    kernel.copy = ExactInFloat(v.factor) ? code.copy : CopyScaledFrame;
    const int workLength = static_cast<int>(UpWorkLength(v.inputLength, v.g));
    std::unique_ptr<UpLanes> slotLanes;
    std::unique_ptr<UpOutputLanes> outputLanes;
    if (choice != UpLayoutChoice::kOutputLanes) {
        slotLanes = MakeUpLanes(v.baseIndex, v.phase, v.outputLength, v.factor, v.g, workLength,
                                code.lanes, code.window);
    }
    if (choice != UpLayoutChoice::kSlotLanes) {
        outputLanes = MakeUpOutputLanes(v.baseIndex, v.phase, v.outputLength, v.factor, v.g,
                                        workLength, code.lanes, code.outputGroups,
                                        v.coefficientsFixed);
        if (outputLanes) outputLanes->lowerOnly = UpperSumsUnseen(v);
    }
    if (outputLanes && (!slotLanes || OutputLanesCost(*outputLanes) < SlotLanesCost(*slotLanes))) {
        kernel.convert = code.upOutputLanes;
        kernel.layout.outputScratch = withScratch ? MakeUpOutputLanesScratch(*outputLanes, v.coefficients)
                                                  : MakeUpOutputLanesBlocks(*outputLanes, v.coefficients);
        kernel.layout.outputLanes = std::move(outputLanes);
        return kernel;
    }
    if (!slotLanes) return std::nullopt;
    kernel.convert = code.upSlotLanes;
    if (withScratch) kernel.layout.slotScratch = MakeUpLanesScratch(*slotLanes);
    kernel.layout.slotLanes = std::move(slotLanes);
    return kernel;
}

}  // namespace

std::optional<UpKernel> UpKernelFor(const UpView& v, KernelPath path, UpLayoutChoice choice) {
    return BuildUpKernel(v, path, choice, true);
}

std::optional<UpKernel> UpKernelPrototypeFor(const UpView& v, KernelPath path, UpLayoutChoice choice) {
    return BuildUpKernel(v, path, choice, false);
}

UpKernel SharedUpKernel(const UpKernel& prototype) {
    UpKernel kernel;
    kernel.path = prototype.path;
    kernel.copy = prototype.copy;
    kernel.convert = prototype.convert;
    const UpLayout& from = prototype.layout;
    if (from.slotLanes) {
        kernel.layout.slotScratch = MakeUpLanesScratch(*from.slotLanes);
        kernel.layout.slotLanes = from.slotLanes;
    }
    if (from.outputLanes) {
        kernel.layout.outputScratch = ShareUpOutputLanesScratch(*from.outputLanes, from.outputScratch);
        kernel.layout.outputLanes = from.outputLanes;
    }
    return kernel;
}

}  // namespace velumor
