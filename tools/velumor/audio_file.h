#ifndef VELUMOR_TOOL_AUDIO_FILE_H
#define VELUMOR_TOOL_AUDIO_FILE_H

#include <sndfile.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "encoding.h"

namespace velumor_tool {

// Headerless input at this rate and channel count, in this encoding (by
// default the one a .ul, .al or .sln name gives, else 16-bit little-endian
// PCM). A rate of 0 means the file has a header libsndfile reads.
struct RawInput {
    int rate = 0;
    int channels = 1;
    std::optional<Encoding> encoding;
};

// The name that stands for standard input or output.
constexpr const char* kStandardStream = "-";

// An audio file open for reading 16-bit samples; libsndfile converts other
// encodings on the way in, clipping instead of wrapping. The path "-" reads
// standard input: through libsndfile, which finds the format from its
// header, or, with a raw rate, as headerless samples read as they come.
// A raw rate for input that has a header is a UsageError.
class SoundReader {
public:
    SoundReader(const std::string& path, const RawInput& raw);  // throws IoError
    ~SoundReader();

    SoundReader(const SoundReader&) = delete;
    SoundReader& operator=(const SoundReader&) = delete;

    int Rate() const { return info_.samplerate; }
    int Channels() const { return info_.channels; }
    // Frames the header gives; 0 for standard input, read to its end.
    std::int64_t Frames() const { return stream_ ? 0 : info_.frames; }
    bool IsStandardInput() const { return stream_; }
    // Frames to ask Read() for at a time: few where a read waits for all of
    // them (libsndfile on a pipe), so that output follows input closely.
    std::int64_t BlockFrames() const;
    int Format() const { return info_.format; }
    bool IsSixteenBit() const;

    // Reads up to `frames` interleaved frames; returns how many were read
    // (0 at the end). Headerless standard input returns as soon as a whole
    // frame has come, however the bytes arrive. Throws IoError on a read error.
    std::int64_t Read(short* interleaved, std::int64_t frames);

private:
    void OpenRawStream(const RawInput& raw);
    static void RefuseHeader(const std::string& path);
    // "(libsndfile's reason)", with a hint for headerless input.
    static std::string OpenFailure();
    std::int64_t ReadRawStream(short* interleaved, std::int64_t frames);

    std::string path_;
    SF_INFO info_{};
    SNDFILE* file_ = nullptr;
    bool stream_ = false;
    bool rawStream_ = false;
    Encoding encoding_ = Encoding::Pcm16;  // of raw standard input
    std::vector<std::uint8_t> bytes_;      // raw standard input, partial frame first
    std::size_t carried_ = 0;
};

// A writer of 16-bit samples into an already open descriptor, in the
// format's encoding (mu-law and A-law coded by the stream library's codec).
// A reader of a pipe that went away throws BrokenPipe; other write errors
// IoError.
class SoundWriter {
public:
    SoundWriter(int fd, const std::string& name, int format, int rate, int channels);
    ~SoundWriter();

    SoundWriter(const SoundWriter&) = delete;
    SoundWriter& operator=(const SoundWriter&) = delete;

    void Write(const short* interleaved, std::int64_t frames);  // throws IoError
    void Close();                                                // throws IoError

private:
    void WriteCodes(const short* interleaved, std::size_t frames);
    [[noreturn]] void Fail();

    std::string name_;
    SNDFILE* file_ = nullptr;
    std::size_t channels_ = 1;
    std::optional<Encoding> codes_;  // G.711 written as codes
    std::vector<std::uint8_t> codeBuffer_;
};

// Throws UsageError when the format cannot hold this rate and channel count.
void CheckOutputFormat(const std::string& path, int format, int rate, int channels);

// Throws UsageError naming `option` when standard output is a pipe (or
// anything else that cannot seek) and libsndfile cannot write the format
// to one (WAV, AIFF and the like rewrite their header at the end).
void CheckStandardOutputFormat(const std::string& option, int format, int rate, int channels);

// "WAV (Microsoft), Signed 16 bit PCM" and the like.
std::string DescribeFormat(int format);

// The encoding part alone, e.g. "Signed 24 bit PCM".
std::string DescribeEncoding(int format);

}  // namespace velumor_tool

#endif
