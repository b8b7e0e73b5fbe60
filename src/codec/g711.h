// G.711 companding, one value at a time: the definitions that the whole-
// buffer functions of <velumor_stream.h> apply. Encoding is branch-free
// integer and float arithmetic that compilers vectorise; decoding is written
// constexpr so that its 256-entry tables are made at compile time.
#ifndef VELUMOR_CODEC_G711_H
#define VELUMOR_CODEC_G711_H

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

namespace velumor::codec {

static_assert(std::numeric_limits<float>::is_iec559, "the encoders read the bits of IEEE-754 floats");

// For 1 <= value <= 32767: (floor(log2(value)) << 4) | the four bits after
// the leading 1. A float holds exactly these in its exponent and top
// mantissa bits, and the conversion of such an integer is exact, so this
// finds a G.711 segment and step without a loop or a table. (0 gives a
// number that ALawCode computes and then discards.)
inline std::int16_t ExponentAndStep(std::int16_t value) {
    const float real = static_cast<float>(value);
    std::uint32_t bits;
    std::memcpy(&bits, &real, sizeof bits);
    return static_cast<std::int16_t>(static_cast<std::int32_t>(bits >> 19) - (127 << 4));
}

// The mu-law code of a sample, from its top 14 bits (rounded down, as the
// arithmetic shift does). In 16-bit units: the magnitude plus the bias 132,
// at most 32767 (magnitudes past 32635 clip), is cut into segment and step,
// and the code is their inversion, with its top bit set for samples >= 0.
// Here in 14-bit units, the bias is 33 and the limit 8191.
inline std::uint8_t MuLawCode(std::int16_t sample) {
    const auto x = static_cast<std::int16_t>(sample >> 2);
    const auto negative = static_cast<std::int16_t>(x >> 15);  // 0 or -1
    const auto magnitude = static_cast<std::int16_t>((x ^ negative) - negative);
    const auto biased = std::min(static_cast<std::int16_t>(magnitude + 33), std::int16_t{8191});
    // biased >= 33: segment 0 starts at 2^5.
    const auto segmentAndStep = static_cast<std::int16_t>(ExponentAndStep(biased) - (5 << 4));
    return static_cast<std::uint8_t>(segmentAndStep ^ (0xFF ^ (negative & 0x80)));
}

// The A-law code of a sample, from its top 13 bits (rounded down). Below
// zero the magnitude is -x - 1, so 0 .. 4095 on both sides; the segment and
// step are stored with the sign bit set for samples >= 0, and the even bits
// inverted (0x55).
inline std::uint8_t ALawCode(std::int16_t sample) {
    const auto x = static_cast<std::int16_t>(sample >> 3);
    const auto negative = static_cast<std::int16_t>(x >> 15);  // 0 or -1
    const auto magnitude = static_cast<std::int16_t>(x ^ negative);
    // Segments 0 and 1 share one step size: below 64 the code is the
    // magnitude halved; from 32 up the exponent gives it too.
    const auto linear = static_cast<std::int16_t>(magnitude >> 1);
    const auto logarithmic = static_cast<std::int16_t>(ExponentAndStep(magnitude) - (4 << 4));
    // A mask rather than ?:, which compilers leave as a branch around the
    // float conversion, and so do not vectorise.
    const auto small = static_cast<std::int16_t>(-static_cast<int>(magnitude < 32));
    const auto segmentAndStep = static_cast<std::int16_t>((linear & small) | (logarithmic & ~small));
    return static_cast<std::uint8_t>(segmentAndStep ^ (0xD5 ^ (negative & 0x80)));
}

// The sample a mu-law code stands for: the middle of its step.
constexpr std::int16_t MuLawSample(std::uint8_t code) {
    const int inverted = ~code & 0xFF;
    const int segment = (inverted >> 4) & 7;
    const int magnitude = ((((inverted & 0x0F) << 3) + 132) << segment) - 132;
    return static_cast<std::int16_t>((inverted & 0x80) != 0 ? -magnitude : magnitude);
}

// The sample an A-law code stands for: the middle of its step.
constexpr std::int16_t ALawSample(std::uint8_t code) {
    const int bits = code ^ 0x55;
    const int segment = (bits >> 4) & 7;
    const int step = ((bits & 0x0F) << 4) + 8;
    const int magnitude = segment == 0 ? step : (step + 256) << (segment - 1);
    return static_cast<std::int16_t>((bits & 0x80) != 0 ? magnitude : -magnitude);
}

}  // namespace velumor::codec

#endif
