/*
 * Maps the tool's three sample encodings to option text, names, libsndfile sub-formats and byte
 * sizes. It also converts between stored bytes and 16-bit samples, using the stream library's
 * G.711 codec for mu-law and A-law.
 */
#include "encoding.h"

#include <sndfile.h>
#include <velumor_stream.h>

#include "errors.h"

namespace velumor_tool {

Encoding ParseEncoding(const std::string& option, const std::string& text) {
    if (text == "pcm16") return Encoding::Pcm16;
    if (text == "ulaw") return Encoding::Ulaw;
    if (text == "alaw") return Encoding::Alaw;
    throw UsageError(option + ": unknown encoding '" + text + "' (pcm16, ulaw or alaw)");
}

const char* EncodingName(Encoding encoding) {
    switch (encoding) {
        case Encoding::Ulaw:
            return "ulaw";
        case Encoding::Alaw:
            return "alaw";
        case Encoding::Pcm16:
            break;
    }
    // Pcm16 falls out of the switch and reaches this return; so does any value outside the enum.
    return "pcm16";
}

int SubformatOf(Encoding encoding) {
    switch (encoding) {
        case Encoding::Ulaw:
            return SF_FORMAT_ULAW;
        case Encoding::Alaw:
            return SF_FORMAT_ALAW;
        case Encoding::Pcm16:
            break;
    }
    return SF_FORMAT_PCM_16;
}

std::optional<Encoding> EncodingOf(int format) {
    // Masking keeps only the sub-format, so the major format and endianness bits do not affect the
    // match.
    switch (format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_16:
            return Encoding::Pcm16;
        case SF_FORMAT_ULAW:
            return Encoding::Ulaw;
        case SF_FORMAT_ALAW:
            return Encoding::Alaw;
        default:
            return std::nullopt;
    }
}

std::size_t BytesPerSample(Encoding encoding) { return encoding == Encoding::Pcm16 ? 2 : 1; }

// A precondition is that encoding is Ulaw or Alaw; for Pcm16 neither branch runs and codes is left
// untouched.
void EncodeSamples(Encoding encoding, const short* samples, std::size_t count, std::uint8_t* codes) {
    if (encoding == Encoding::Ulaw) velumor_ulaw_encode(samples, count, codes);
    if (encoding == Encoding::Alaw) velumor_alaw_encode(samples, count, codes);
}

void DecodeBytes(Encoding encoding, const std::uint8_t* bytes, std::size_t count, short* samples) {
    switch (encoding) {
        case Encoding::Ulaw:
            velumor_ulaw_decode(bytes, count, samples);
            return;
        case Encoding::Alaw:
            velumor_alaw_decode(bytes, count, samples);
            return;
        case Encoding::Pcm16:
            break;
    }
    for (std::size_t i = 0; i < count; ++i) {
        // Low byte first: the bytes 0x34 0x12 give 0x1234, and FF FF gives -1.
        samples[i] = static_cast<short>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    }
}

}  // namespace velumor_tool
