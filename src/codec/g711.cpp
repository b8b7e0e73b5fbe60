// The G.711 functions of <velumor_stream.h>: codec/g711.h's definitions over
// whole buffers, decoding through 256-entry tables made at compile time.
#include "codec/g711.h"

#include <velumor_stream.h>

#include <array>
#include <cstddef>

namespace velumor::codec {
namespace {

using DecodeTable = std::array<std::int16_t, 256>;

template <std::int16_t (*Sample)(std::uint8_t)>
constexpr DecodeTable MakeDecodeTable() {
    DecodeTable table{};
    for (std::size_t code = 0; code < table.size(); ++code) {
        table[code] = Sample(static_cast<std::uint8_t>(code));
    }
    return table;
}

constexpr DecodeTable kMuLawSamples = MakeDecodeTable<MuLawSample>();
constexpr DecodeTable kALawSamples = MakeDecodeTable<ALawSample>();

// Samples encoded at a time into a block on the stack, then copied out. The
// block aliases nothing, so the loop vectorises even though codes may be the
// samples' own buffer; that stays safe, as block k's codes land on samples
// of blocks k / 2 and before, all read by then.
constexpr std::size_t kEncodeBlock = 1024;

template <std::uint8_t (*Code)(std::int16_t)>
void Encode(const std::int16_t* samples, std::size_t count, std::uint8_t* codes) {
    if (samples == nullptr || codes == nullptr) return;
    std::uint8_t block[kEncodeBlock];
    for (std::size_t done = 0; done < count; done += kEncodeBlock) {
        const std::size_t n = std::min(kEncodeBlock, count - done);
        for (std::size_t i = 0; i < n; ++i) block[i] = Code(samples[done + i]);
        std::memcpy(codes + done, block, n);
    }
}

// From the last code to the first, so that the codes may lie at the start of
// the samples' buffer: sample i covers the bytes of codes 2i and 2i + 1,
// read by then.
void Decode(const DecodeTable& table, const std::uint8_t* codes, std::size_t count,
            std::int16_t* samples) {
    if (codes == nullptr || samples == nullptr) return;
    for (std::size_t i = count; i-- > 0;) samples[i] = table[codes[i]];
}

}  // namespace
}  // namespace velumor::codec

extern "C" {

void velumor_ulaw_encode(const int16_t* samples, size_t count, uint8_t* codes) {
    velumor::codec::Encode<velumor::codec::MuLawCode>(samples, count, codes);
}

void velumor_ulaw_decode(const uint8_t* codes, size_t count, int16_t* samples) {
    velumor::codec::Decode(velumor::codec::kMuLawSamples, codes, count, samples);
}

void velumor_alaw_encode(const int16_t* samples, size_t count, uint8_t* codes) {
    velumor::codec::Encode<velumor::codec::ALawCode>(samples, count, codes);
}

void velumor_alaw_decode(const uint8_t* codes, size_t count, int16_t* samples) {
    velumor::codec::Decode(velumor::codec::kALawSamples, codes, count, samples);
}

}  // extern "C"
