#ifndef VELUMOR_TOOL_ENCODING_H
#define VELUMOR_TOOL_ENCODING_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace velumor_tool {

// How samples are stored in a file or pipe the tool writes, or in
// headerless input: 16-bit linear PCM, or one G.711 code per sample.
enum class Encoding { Pcm16, Ulaw, Alaw };

// "pcm16", "ulaw" or "alaw" (as --encoding and --raw-encoding take them);
// throws UsageError naming the option for anything else.
Encoding ParseEncoding(const std::string& option, const std::string& text);

const char* EncodingName(Encoding encoding);  // "pcm16", "ulaw", "alaw"

// libsndfile's sub-format for the encoding (SF_FORMAT_PCM_16 ...).
int SubformatOf(Encoding encoding);

// The encoding of a libsndfile format, if it is one of the three.
std::optional<Encoding> EncodingOf(int format);

std::size_t BytesPerSample(Encoding encoding);

// G.711 encodings only: codes from samples and back, with the stream
// library's codec (byte for byte ITU-T G.711).
void EncodeSamples(Encoding encoding, const short* samples, std::size_t count, std::uint8_t* codes);
// Any encoding: bytes as stored (16-bit little-endian for PCM) to samples.
void DecodeBytes(Encoding encoding, const std::uint8_t* bytes, std::size_t count, short* samples);

}  // namespace velumor_tool

#endif
