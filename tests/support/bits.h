// The bit patterns of floating-point values, for tests that compare results
// bit for bit (where == would let -0.0 pass for 0.0) or walk a type's values.
#ifndef VELUMOR_TESTS_BITS_H
#define VELUMOR_TESTS_BITS_H

#include <cstdint>
#include <cstring>

inline std::uint32_t Bits(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline std::uint64_t Bits(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline float FloatFromBits(std::uint32_t bits) {
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

#endif
