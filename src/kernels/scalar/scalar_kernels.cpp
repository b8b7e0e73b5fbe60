// Each output's two filtered values computed on their own, exactly as the
// converters define them, from the converter's arrays.
#include "kernels/scalar/scalar_kernels.h"

#include "common/sample_store.h"

namespace velumor {

void ConvertDownScalar(const DownView& v, DownLayout&, short* dst) {
    for (int j = 1; j < v.outputLength; ++j) {
        const float* window = v.work + v.baseIndex[j];
        double lower = 0.0;  // filter centred on input BaseIndex[j]
        double upper = 0.0;  // and on the one after it
        for (int k = 0; k < v.taps; ++k) {
            const double c = v.coefficients[k];
            lower += c * static_cast<double>(window[k]);
            upper += c * static_cast<double>(window[k + 1]);
        }
        const double value = static_cast<double>(v.upperWeight[j]) * static_cast<float>(upper) +
                             static_cast<double>(v.lowerWeight[j]) * static_cast<float>(lower);
        dst[j - 1] = StoreSample(value);
    }
}

void ConvertUpScalar(const UpView& v, UpLayout&, short* dst) {
    for (int j = 0; j < v.outputLength; ++j) {
        const float* input = v.work + v.baseIndex[j] + 1;
        // Coefficient of the phase's grid value (A) for k = 0; the next grid
        // value (B) takes the one before it. Indexed rather than offset as a
        // pointer: with G = 0 the offset would lie past the one-tap table.
        const int first = v.factor - v.phase[j];
        double a = 0.0;
        double b = 0.0;
        for (int k = 0; k < v.g; ++k) {
            const double x = input[k];
            a += x * static_cast<double>(v.coefficients[first + k * v.factor]);
            b += x * static_cast<double>(v.coefficients[first + k * v.factor - 1]);
        }
        const double value = static_cast<double>(v.upperWeight[j]) * static_cast<float>(b) +
                             static_cast<double>(v.lowerWeight[j]) * static_cast<float>(a);
        dst[j] = StoreSample(value);
    }
}

}  // namespace velumor
