// The vector operations of the kernels with WebAssembly's 128-bit SIMD
// (simd128): two doubles a vector. It has no fused multiply-add; a product
// of two floats is exact in double, so a multiply and an add round just as
// a fused multiply-add does.
#ifndef VELUMOR_KERNELS_OPS_SIMD128_OPS_H
#define VELUMOR_KERNELS_OPS_SIMD128_OPS_H

#include <wasm_simd128.h>

#include <cstdint>

namespace velumor {
namespace {

struct Simd128Ops {
    using Vec = v128_t;
    using Mask = v128_t;  // all bits set in the lanes that blend
    static constexpr int kLanes = 2;
    // The engine maps vectors to the host's registers: 16 on x86-64, as
    // SSE2 has, so the same groups and tiles.
    static constexpr int kGroups = 3;
    static constexpr int kTile = 12;
    static constexpr int kWindow = 256;  // picked one by one: any distance a byte holds
    static constexpr int kOutputGroups = 4;

    // dst[i] = src[i] * scale, for i < count, rounded once (scale exactly a
    // float); a plain loop, which the compiler vectorises for the set.
    static void WidenSamples(const short* src, float* dst, int count, float scale) {
        for (int i = 0; i < count; ++i) dst[i] = static_cast<float>(src[i]) * scale;
    }

    static Vec Zero() { return wasm_f64x2_splat(0.0); }
    static Vec Load(const double* p) { return wasm_v128_load(p); }
    static Vec LoadUnaligned(const double* p) { return wasm_v128_load(p); }
    static Vec Broadcast(double x) { return wasm_f64x2_splat(x); }
    static void Store(double* p, Vec v) { wasm_v128_store(p, v); }
    static Vec MulAdd(Vec a, Vec b, Vec sum) { return wasm_f64x2_add(wasm_f64x2_mul(a, b), sum); }
    static Vec Mul(Vec a, Vec b) { return wasm_f64x2_mul(a, b); }
    static Mask MaskOf(unsigned bits) {
        return wasm_i64x2_make((bits & 1u) != 0 ? -1 : 0, (bits & 2u) != 0 ? -1 : 0);
    }
    static Vec Blend(Mask mask, Vec a, Vec b) { return wasm_v128_bitselect(b, a, mask); }
    static Vec LoadFloats(const float* p) { return wasm_f64x2_make(p[0], p[1]); }
    // p[1], p[0].
    static Vec LoadFloatsReversed(const float* p) { return wasm_f64x2_make(p[1], p[0]); }
    static void StoreFloats(float* p, Vec v) {
        const v128_t two = wasm_f32x4_demote_f64x2_zero(v);
        p[0] = wasm_f32x4_extract_lane(two, 0);
        p[1] = wasm_f32x4_extract_lane(two, 1);
    }
    static Vec ThroughFloat(Vec v) { return wasm_f64x2_promote_low_f32x4(wasm_f32x4_demote_f64x2_zero(v)); }

    // The sample store rule: NaN and infinities become 0, the value is
    // clamped to the 16-bit range, then truncated toward zero. The
    // saturating truncation and narrowing clamp; infinities are masked
    // first, since truncation would saturate them.
    static void StoreSamples(short* dst, Vec v) {
        const v128_t finite = wasm_f64x2_lt(wasm_f64x2_abs(v), wasm_f64x2_splat(__builtin_inf()));
        const v128_t whole = wasm_i32x4_trunc_sat_f64x2_zero(wasm_v128_and(v, finite));
        const v128_t samples = wasm_i16x8_narrow_i32x4(whole, whole);
        dst[0] = wasm_i16x8_extract_lane(samples, 0);
        dst[1] = wasm_i16x8_extract_lane(samples, 1);
    }

    // out[t * 2 + i] = column[i][r + t] as a double, for t, i < 2.
    static void TransposeRows(const float* const* column, int r, double* out) {
        wasm_v128_store(out, wasm_f64x2_make(column[0][r], column[1][r]));
        wasm_v128_store(out + 2, wasm_f64x2_make(column[0][r + 1], column[1][r + 1]));
    }

    // out[i * 2 + g] = in[g * 2 + i], for g, i < 2.
    static void TransposeSamples(const short* in, short* out) {
        out[0] = in[0];
        out[1] = in[2];
        out[2] = in[1];
        out[3] = in[3];
    }

    static void Pick(const float* window, const std::uint8_t* pick, Vec& lower, Vec& upper) {
        lower = wasm_f64x2_make(window[pick[0]], window[pick[1]]);
        upper = wasm_f64x2_make(window[pick[2]], window[pick[3]]);
    }

    // lower[i] = grid[slot[i]], upper[i] = grid[slot[i] + step].
    static void Gather(const float* grid, const int* slot, int step, Vec& lower, Vec& upper) {
        lower = wasm_f64x2_make(grid[slot[0]], grid[slot[1]]);
        upper = wasm_f64x2_make(grid[slot[0] + step], grid[slot[1] + step]);
    }
};

}  // namespace
}  // namespace velumor

#endif
