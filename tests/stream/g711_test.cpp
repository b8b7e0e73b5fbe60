// The G.711 codec through its C interface, against the reference codes and
// samples of tests/fixtures/g711 (generated from audioop by the script
// there): every sample and every code of both laws, round trips, buffers of
// any length and position, and both in-place uses.
#include <velumor_stream.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Every int16_t value and every byte value, the full input domain of the encoder and of the
// decoder.
constexpr std::size_t kEverySample = 65536;
constexpr std::size_t kEveryCode = 256;

// Function pointers of the C signatures let one test body run against both laws' entry points.
struct Law {
    const char* name;
    void (*encode)(const int16_t*, size_t, uint8_t*);
    void (*decode)(const uint8_t*, size_t, int16_t*);
};

// Names the law in gtest's messages instead of dumping its bytes.
void PrintTo(const Law& law, std::ostream* out) { *out << law.name; }

// VELUMOR_G711_FIXTURES is the fixture directory defined for the build; the law's name prefixes
// each file, as in "ulaw_encode.bin".
std::string FixturePath(const Law& law, const char* suffix) {
    return std::string(VELUMOR_G711_FIXTURES) + "/" + law.name + suffix;
}

// Byte k: the reference code of the sample k - 32768.
std::vector<uint8_t> ReferenceCodes(const Law& law) {
    // Reading through istreambuf_iterator keeps every byte, including those that operator>> would
    // skip as whitespace.
    std::ifstream file(FixturePath(law, "_encode.bin"), std::ios::binary);
    std::vector<uint8_t> codes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // EXPECT rather than ASSERT, since this function returns a value; callers that index the codes
    // check the size again.
    EXPECT_EQ(codes.size(), kEverySample) << FixturePath(law, "_encode.bin");
    return codes;
}

// Entry c: the reference sample of the code c.
std::vector<int16_t> ReferenceSamples(const Law& law) {
    // Each line holds a code and its sample; reading stops at the first line that fails to parse.
    std::ifstream file(FixturePath(law, "_decode.txt"));
    std::vector<int16_t> samples;
    int code = 0;
    int value = 0;
    while (file >> code >> value) {
        EXPECT_EQ(code, static_cast<int>(samples.size())) << "codes out of order";
        samples.push_back(static_cast<int16_t>(value));
    }
    EXPECT_EQ(samples.size(), kEveryCode) << FixturePath(law, "_decode.txt");
    return samples;
}

std::vector<int16_t> EverySample() {
    std::vector<int16_t> samples(kEverySample);
    // Index k holds k - 32768, so index 0 is -32768 and index 65535 is 32767, the order of the
    // encode fixture's bytes.
    for (std::size_t k = 0; k < kEverySample; ++k) samples[k] = static_cast<int16_t>(static_cast<int>(k) - 32768);
    return samples;
}

std::vector<uint8_t> EveryCode() {
    std::vector<uint8_t> codes(kEveryCode);
    for (std::size_t c = 0; c < kEveryCode; ++c) codes[c] = static_cast<uint8_t>(c);
    return codes;
}

class G711Test : public ::testing::TestWithParam<Law> {
protected:
    const Law& law = GetParam();
};

TEST_P(G711Test, EncodesEverySampleAsTheReference) {
    const std::vector<int16_t> samples = EverySample();
    const std::vector<uint8_t> expected = ReferenceCodes(law);
    // Stops the test before the loop indexes a reference that is too short.
    ASSERT_EQ(expected.size(), kEverySample);
    std::vector<uint8_t> codes(kEverySample);
    law.encode(samples.data(), samples.size(), codes.data());
    for (std::size_t k = 0; k < kEverySample; ++k) {
        // ASSERT stops at the first wrong code instead of printing up to 65536 failures.
        ASSERT_EQ(codes[k], expected[k]) << "sample " << samples[k];
    }
}

TEST_P(G711Test, DecodesEveryCodeAsTheReference) {
    const std::vector<uint8_t> codes = EveryCode();
    const std::vector<int16_t> expected = ReferenceSamples(law);
    std::vector<int16_t> samples(kEveryCode);
    law.decode(codes.data(), codes.size(), samples.data());
    EXPECT_EQ(samples, expected);
}

// Recoded values are compared as samples, not codes: two codes may decode to the same value, as
// mu-law's positive and negative zero do.
TEST_P(G711Test, DecodedValuesSurviveARoundTrip) {
    std::vector<int16_t> decoded(kEveryCode);
    law.decode(EveryCode().data(), kEveryCode, decoded.data());
    std::vector<uint8_t> recoded(kEveryCode);
    law.encode(decoded.data(), kEveryCode, recoded.data());
    std::vector<int16_t> again(kEveryCode);
    law.decode(recoded.data(), kEveryCode, again.data());
    EXPECT_EQ(again, decoded);
}

// Lengths around the encoder's blocks, from a start that is not aligned to
// a vector; the bytes past the end stay untouched.
TEST_P(G711Test, CodesBuffersOfAnyLengthAndStart) {
    const std::vector<int16_t> every = EverySample();
    const std::vector<uint8_t> expected = ReferenceCodes(law);
    const std::vector<int16_t> reference = ReferenceSamples(law);
    // An odd index puts the start 2 bytes past a 4-byte boundary, so it is not aligned to anything
    // wider than one sample.
    constexpr std::size_t kStart = 30001;  // an odd sample: -2767 up
    constexpr uint8_t kGuard = 0xA5;
    // Every length from 0 to 1100, so each possible tail after whole blocks of the encoder is met.
    for (std::size_t count = 0; count <= 1100; ++count) {
        std::vector<uint8_t> codes(count + 2, kGuard);
        law.encode(every.data() + kStart, count, codes.data() + 1);
        ASSERT_EQ(codes[0], kGuard) << count;
        ASSERT_EQ(codes[count + 1], kGuard) << count;
        // The codes must match the reference bytes from the same starting sample.
        ASSERT_TRUE(std::equal(codes.begin() + 1, codes.end() - 1, expected.begin() + kStart)) << count;

        std::vector<int16_t> samples(count + 2, 12345);
        law.decode(codes.data() + 1, count, samples.data() + 1);
        ASSERT_EQ(samples[0], 12345) << count;
        ASSERT_EQ(samples[count + 1], 12345) << count;
        // Each decoded sample is checked against the reference for the code just produced.
        for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(samples[i + 1], reference[codes[i + 1]]) << count;
    }
}

TEST_P(G711Test, EncodesOverItsOwnSamples) {
    const std::vector<int16_t> every = EverySample();
    const std::vector<uint8_t> expected = ReferenceCodes(law);
    for (std::size_t count : {std::size_t{1}, std::size_t{255}, std::size_t{513}, std::size_t{1000}, kEverySample}) {
        std::vector<int16_t> buffer(every.begin(), every.begin() + static_cast<std::ptrdiff_t>(count));
        auto* codes = reinterpret_cast<uint8_t*>(buffer.data());
        // The codes overwrite the samples' own storage: byte k lies within sample k / 2, which has
        // already been read by the time code k is written in forward order.
        law.encode(buffer.data(), count, codes);
        ASSERT_TRUE(std::equal(codes, codes + count, expected.begin())) << count << " samples";
    }
}

TEST_P(G711Test, DecodesIntoTheBufferHoldingTheCodes) {
    const std::vector<int16_t> reference = ReferenceSamples(law);
    // Every code, in an order where neighbours differ, four times over.
    std::vector<uint8_t> codes(4 * kEveryCode);
    // Since 37 is odd, i * 37 runs through all 256 bytes in each block of 256, and i / 256 shifts
    // each repetition: i = 0 gives 0, i = 1 gives 37 and i = 256 gives 1.
    for (std::size_t i = 0; i < codes.size(); ++i) codes[i] = static_cast<uint8_t>(i * 37 + i / kEveryCode);
    for (std::size_t count : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{257}, codes.size()}) {
        std::vector<int16_t> buffer(count);
        auto* bytes = reinterpret_cast<uint8_t*>(buffer.data());
        std::memcpy(bytes, codes.data(), count);
        // Sample k takes the bytes of codes 2k and 2k + 1, so for k >= 1 writing front to back
        // would overwrite codes not yet read. Counts 1, 2 and 3 cover the smallest overlaps, and
        // 257 an odd count past one block.
        law.decode(bytes, count, buffer.data());
        for (std::size_t i = 0; i < count; ++i) {
            ASSERT_EQ(buffer[i], reference[codes[i]]) << "code " << i << " of " << count;
        }
    }
}

// A null buffer on either side, or a count of zero, must leave the other buffer untouched.
TEST_P(G711Test, NullBuffersWriteNothing) {
    int16_t samples[2] = {1000, -1000};
    uint8_t codes[2] = {7, 7};
    law.encode(nullptr, 2, codes);
    law.encode(samples, 2, nullptr);
    law.decode(nullptr, 2, samples);
    law.decode(codes, 2, nullptr);
    law.encode(samples, 0, codes);
    law.decode(codes, 0, samples);
    EXPECT_EQ(codes[0], 7);
    EXPECT_EQ(codes[1], 7);
    EXPECT_EQ(samples[0], 1000);
    EXPECT_EQ(samples[1], -1000);
}

// The test names end in "ulaw" and "alaw", the same names that pick each fixture file.
INSTANTIATE_TEST_SUITE_P(Laws, G711Test,
                         ::testing::Values(Law{"ulaw", velumor_ulaw_encode, velumor_ulaw_decode},
                                           Law{"alaw", velumor_alaw_encode, velumor_alaw_decode}),
                         [](const ::testing::TestParamInfo<Law>& param) { return std::string(param.param.name); });

}  // namespace
