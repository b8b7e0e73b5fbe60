// The vector kernels behind the kernel interfaces: a path's layout, built
// for its vector width, and the code compiled for its instruction set.
#include <memory>
#include <utility>

#include "kernels/down_kernel.h"
#include "kernels/isa/vector_code.h"
#include "kernels/layout/down_stripes.h"
#include "kernels/layout/up_lanes.h"
#include "kernels/up_kernel.h"

namespace velumor {

namespace {

// The path's code, empty where this build lacks it or the processor does
// not run it.
VectorCode CodeFor(KernelPath path) {
    // A path this build or processor lacks gives an empty VectorCode, whose empty down and up
    // members make both factories below return nullptr. The default case does the same for any
    // other path.
    if (!KernelPathAvailable(path)) return {};
    switch (path) {
        case KernelPath::kSse2: return Sse2Code();
        case KernelPath::kNeon: return NeonCode();
        case KernelPath::kAvx2: return Avx2Code();
        case KernelPath::kAvx512: return Avx512Code();
        default: return {};
    }
}

// Owns its stripe layout and keeps the view's coefficient and Work pointers and tap count as
// given, not the arrays they point to.
class StripesDownKernel final : public DownKernel {
public:
    StripesDownKernel(const DownView& v, std::unique_ptr<DownStripes> stripes,
                      const VectorCode& code)
        : stripes_(std::move(stripes)), code_(code.down), coefficients_(v.coefficients),
          taps_(v.taps), work_(v.work) {}
    // Each call hands the stripes, coefficients, tap count and Work to the path's down routine,
    // which writes into dst.
    void Convert(short* dst) override { code_(*stripes_, coefficients_, taps_, work_, dst); }

private:
    std::unique_ptr<DownStripes> stripes_;
    decltype(VectorCode::down) code_;
    const float* coefficients_;
    int taps_;
    const float* work_;
};

// Owns its lane layout and keeps the view's coefficient, Work and per-output weight pointers as
// given. It keeps no tap count, since the up routine takes none.
class LanesUpKernel final : public UpKernel {
public:
    LanesUpKernel(const UpView& v, std::unique_ptr<UpLanes> lanes, const VectorCode& code)
        : lanes_(std::move(lanes)), code_(code.up), coefficients_(v.coefficients), work_(v.work),
          upperWeight_(v.upperWeight), lowerWeight_(v.lowerWeight) {}
    void Convert(short* dst) override {
        code_(*lanes_, coefficients_, work_, upperWeight_, lowerWeight_, dst);
    }

private:
    std::unique_ptr<UpLanes> lanes_;
    decltype(VectorCode::up) code_;
    const float* coefficients_;
    const float* work_;
    const float* upperWeight_;
    const float* lowerWeight_;
};

}  // namespace

// Returns nullptr where the path has no down code or MakeDownStripes fails. Stripes are laid out
// for code.lanes, the path's vector width, from the view's base indices, weights, output length,
// taps and Work capacity.
std::unique_ptr<DownKernel> MakeStripesDownKernel(const DownView& v, KernelPath path) {
    const VectorCode code = CodeFor(path);
    if (code.down == nullptr) return nullptr;
    std::unique_ptr<DownStripes> stripes = MakeDownStripes(
        v.baseIndex, v.upperWeight, v.lowerWeight, v.outputLength, v.taps, v.workCapacity, code.lanes);
    if (!stripes) return nullptr;
    return std::make_unique<StripesDownKernel>(v, std::move(stripes), code);
}

// Returns nullptr where the path has no up code or MakeUpLanes fails. The lanes are built for the
// path's lane count and window, over a Work length that UpWorkLength derives from the input length
// and g.
std::unique_ptr<UpKernel> MakeLanesUpKernel(const UpView& v, KernelPath path) {
    const VectorCode code = CodeFor(path);
    if (code.up == nullptr) return nullptr;
    std::unique_ptr<UpLanes> lanes =
        MakeUpLanes(v.baseIndex, v.phase, v.outputLength, v.factor, v.g,
                    static_cast<int>(UpWorkLength(v.inputLength, v.g)), code.lanes, code.window);
    if (!lanes) return nullptr;
    return std::make_unique<LanesUpKernel>(v, std::move(lanes), code);
}

}  // namespace velumor
