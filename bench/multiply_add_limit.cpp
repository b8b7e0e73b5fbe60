// The multiply-add rate of this core for each x86-64 instruction set the
// kernels use: twelve independent sums (more than the units' latency times
// their count), no loads, CPU time of one thread. The kernels' figures in
// docs/performance.md are fractions of these limits.
//
// Usage: velumor_multiply_add_limit   (x86-64 only)
#include <immintrin.h>

#include <cstdio>

#include "bench_support.h"

namespace {

constexpr long kSteps = 100000000;
constexpr int kSums = 12;

// Each returns one lane of the sums, so that none of the work is dropped.
__attribute__((target("avx512f"))) double Avx512() {
    __m512d sum[kSums];
    const __m512d a = _mm512_set1_pd(0.999999);
    const __m512d b = _mm512_set1_pd(1e-9);
    for (int i = 0; i < kSums; ++i) sum[i] = _mm512_set1_pd(i);
    for (long k = 0; k < kSteps; ++k) {
#pragma GCC unroll 12
        for (int i = 0; i < kSums; ++i) sum[i] = _mm512_fmadd_pd(sum[i], a, b);
    }
    for (int i = 1; i < kSums; ++i) sum[0] = _mm512_add_pd(sum[0], sum[i]);
    return _mm512_cvtsd_f64(sum[0]);
}

__attribute__((target("avx2,fma"))) double Avx2() {
    __m256d sum[kSums];
    const __m256d a = _mm256_set1_pd(0.999999);
    const __m256d b = _mm256_set1_pd(1e-9);
    for (int i = 0; i < kSums; ++i) sum[i] = _mm256_set1_pd(i);
    for (long k = 0; k < kSteps; ++k) {
#pragma GCC unroll 12
        for (int i = 0; i < kSums; ++i) sum[i] = _mm256_fmadd_pd(sum[i], a, b);
    }
    for (int i = 1; i < kSums; ++i) sum[0] = _mm256_add_pd(sum[0], sum[i]);
    return _mm256_cvtsd_f64(sum[0]);
}

// SSE2 has no fused multiply-add: a multiply and an add, as the kernels do.
double Sse2() {
    __m128d sum[kSums];
    const __m128d a = _mm_set1_pd(0.999999);
    const __m128d b = _mm_set1_pd(1e-9);
    for (int i = 0; i < kSums; ++i) sum[i] = _mm_set1_pd(i);
    for (long k = 0; k < kSteps; ++k) {
#pragma GCC unroll 12
        for (int i = 0; i < kSums; ++i) sum[i] = _mm_add_pd(_mm_mul_pd(sum[i], a), b);
    }
    for (int i = 1; i < kSums; ++i) sum[0] = _mm_add_pd(sum[0], sum[i]);
    return _mm_cvtsd_f64(sum[0]);
}

void Report(const char* name, double (*run)()) {
    const double start = bench::CpuSeconds();
    const double lane = run();
    const double seconds = bench::CpuSeconds() - start;
    std::printf("%-7s %6.2f G vector multiply-adds/s   (%g)\n", name,
                kSums * static_cast<double>(kSteps) / seconds / 1e9, lane);
}

}  // namespace

int main() {
    __builtin_cpu_init();
    Report("sse2", Sse2);
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) Report("avx2", Avx2);
    if (__builtin_cpu_supports("avx512f")) Report("avx512", Avx512);
    return 0;
}
