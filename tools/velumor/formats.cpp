/*
 * Chooses the libsndfile format to write from --type or, failing that, the path's extension.
 * Telephony headerless names (ul, al, sln) are resolved first from a fixed table, each bound to
 * one encoding. Any other name is matched against the extensions libsndfile reports for its major
 * formats. An explicit encoding is then tried against the chosen major with sf_format_check, and
 * every refusal becomes a UsageError that names its source.
 */
#include "formats.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>

#include "errors.h"

namespace velumor_tool {
namespace {

std::string Lowercase(std::string text) {
    // The cast to unsigned char keeps std::tolower defined for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string ExtensionOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    // A dot only counts after the last slash: "dir.d/file" has no extension, while "a/b.WAV" gives
    // "wav".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    return Lowercase(path.substr(dot + 1));
}

// Headerless formats of telephony, each fixed to its encoding.
struct RawName {
    const char* name;
    Encoding encoding;
};
constexpr RawName kRawNames[] = {{"ul", Encoding::Ulaw}, {"ulaw", Encoding::Ulaw},
                                 {"al", Encoding::Alaw}, {"alaw", Encoding::Alaw},
                                 {"sln", Encoding::Pcm16}};

const RawName* FindRawName(const std::string& name) {
    for (const RawName& raw : kRawNames) {
        if (name == raw.name) return &raw;
    }
    return nullptr;
}

// libsndfile's major format for a name as an extension gives it; 0 if none.
int MajorFormatFor(std::string name) {
    // The names are rewritten to the extensions libsndfile lists, so .aif and .ogg still match.
    if (name == "aif") name = "aiff";
    if (name == "ogg") name = "oga";
    int count = 0;
    sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof count);
    // An empty name skips the search and yields 0, which the caller reports as a missing
    // extension.
    for (int i = 0; i < count && !name.empty(); ++i) {
        SF_FORMAT_INFO info{};
        info.format = i;
        sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof info);
        if (info.extension != nullptr && Lowercase(info.extension) == name) {
            return info.format & SF_FORMAT_TYPEMASK;
        }
    }
    return 0;
}

std::string MajorName(int major) {
    SF_FORMAT_INFO info{};
    info.format = major;
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof info) != 0 || info.name == nullptr) {
        // The fallback keeps the error message readable if libsndfile has no name for the major.
        return "this format";
    }
    return info.name;
}

// Whether libsndfile writes this major format in this encoding at all.
bool Holds(int format) {
    SF_INFO info{};
    info.format = format;
    // The rate and channel count are fixed placeholders, so the check turns only on the major
    // format and the encoding.
    info.samplerate = 8000;
    info.channels = 1;
    return sf_format_check(&info) != 0;
}

}  // namespace

int ChooseOutputFormat(const std::string& path, const std::optional<std::string>& type,
                       const std::optional<Encoding>& encoding) {
    const std::string name = type ? Lowercase(*type) : ExtensionOf(path);
    const std::string source = type ? "--type " + *type : path;
    if (const RawName* raw = FindRawName(name)) {
        // For example, --encoding alaw with out.ul is refused, since .ul is bound to mu-law.
        if (encoding && *encoding != raw->encoding) {
            throw UsageError(std::string("--encoding ") + EncodingName(*encoding) + ": " + source +
                             " is headerless " + EncodingName(raw->encoding) +
                             " (.raw, .wav or .au take any encoding)");
        }
        // Headerless names are always little-endian raw: .ul gives RAW | ULAW | LITTLE.
        return SF_FORMAT_RAW | SubformatOf(raw->encoding) | SF_ENDIAN_LITTLE;
    }
    const int major = MajorFormatFor(name);
    if (major == 0) {
        if (type) throw UsageError(source + ": unknown format (use wav, au, raw, ul, al, flac or the like)");
        const std::string what = name.empty() ? "no extension to name the output format"
                                              : "unknown output format '." + name + "'";
        // The message differs for a path with no extension and one with an unknown extension, and
        // both suggest --type.
        throw UsageError(path + ": " + what + " (use .wav, .au, .ul, .al, .flac, .raw or the like, or --type)");
    }
    if (!encoding) {
        // With no --encoding, ogg takes Vorbis and every other major takes 16-bit PCM.
        const int sub = major == SF_FORMAT_OGG ? SF_FORMAT_VORBIS : SF_FORMAT_PCM_16;
        return major | sub | (major == SF_FORMAT_RAW ? SF_ENDIAN_LITTLE : 0);
    }
    // Only raw is given an explicit byte order; other majors keep libsndfile's default.
    const int format = major | SubformatOf(*encoding) | (major == SF_FORMAT_RAW ? SF_ENDIAN_LITTLE : 0);
    if (!Holds(format)) {
        throw UsageError(std::string("--encoding ") + EncodingName(*encoding) + ": " + source + " (" +
                         MajorName(major) + ") cannot hold it (wav, au and raw take every encoding)");
    }
    return format;
}

std::optional<Encoding> EncodingOfName(const std::string& path) {
    // Only headerless names give an encoding; .wav and other headed formats return nullopt.
    if (const RawName* raw = FindRawName(ExtensionOf(path))) return raw->encoding;
    return std::nullopt;
}

}  // namespace velumor_tool
