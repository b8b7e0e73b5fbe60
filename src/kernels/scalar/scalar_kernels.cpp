// The scalar kernels: each output's two filtered values computed on their
// own, exactly as the converters define them, from the converter's arrays. They serve the geometries for which a table of filtered values
// would not pay, and they are the reference that every other kernel must
// match bit for bit.
#include "common/sample_store.h"
#include "kernels/down_kernel.h"
#include "kernels/up_kernel.h"

namespace velumor {

namespace {

class ScalarDownKernel final : public DownKernel {
public:
    explicit ScalarDownKernel(const DownView& view) : v_(view) {}

    void Convert(short* dst) override {
        for (int j = 1; j < v_.outputLength; ++j) {
            const float* window = v_.work + v_.baseIndex[j];
            double lower = 0.0;  // filter centred on input BaseIndex[j]
            double upper = 0.0;  // and on the one after it
            for (int k = 0; k < v_.taps; ++k) {
                const double c = v_.coefficients[k];
                lower += c * static_cast<double>(window[k]);
                upper += c * static_cast<double>(window[k + 1]);
            }
            const double v = static_cast<double>(v_.upperWeight[j]) * static_cast<float>(upper) +
                             static_cast<double>(v_.lowerWeight[j]) * static_cast<float>(lower);
            dst[j - 1] = StoreSample(v);
        }
    }

private:
    DownView v_;
};

class ScalarUpKernel final : public UpKernel {
public:
    explicit ScalarUpKernel(const UpView& view) : v_(view) {}

    void Convert(short* dst) override {
        for (int j = 0; j < v_.outputLength; ++j) {
            const float* input = v_.work + v_.baseIndex[j] + 1;
            // Coefficient of the phase's grid value (A) for k = 0; the next
            // grid value (B) takes the one before it. Indexed rather than
            // offset as a pointer: with G = 0 the offset would lie past the
            // one-tap table.
            const int first = v_.factor - v_.phase[j];
            double a = 0.0;
            double b = 0.0;
            for (int k = 0; k < v_.g; ++k) {
                const double x = input[k];
                a += x * static_cast<double>(v_.coefficients[first + k * v_.factor]);
                b += x * static_cast<double>(v_.coefficients[first + k * v_.factor - 1]);
            }
            const double v = static_cast<double>(v_.upperWeight[j]) * static_cast<float>(b) +
                             static_cast<double>(v_.lowerWeight[j]) * static_cast<float>(a);
            dst[j] = StoreSample(v);
        }
    }

private:
    UpView v_;
};

}  // namespace

std::unique_ptr<DownKernel> MakeScalarDownKernel(const DownView& view) {
    return std::make_unique<ScalarDownKernel>(view);
}

std::unique_ptr<UpKernel> MakeScalarUpKernel(const UpView& view) {
    return std::make_unique<ScalarUpKernel>(view);
}

}  // namespace velumor
