/*
 * Reads and writes audio through libsndfile, with a separate path for headerless standard input
 * and for G.711 output. SoundReader opens a named file, or standard input either through
 * libsndfile or, given a raw rate, as bytes read directly and decoded with DecodeBytes. On that
 * raw path, bytes_ and carried_ keep a partial frame between Read calls. SoundWriter writes 16-bit
 * frames to an open descriptor and sends mu-law and A-law through EncodeSamples and sf_write_raw.
 * Close reports final write errors, while the destructor only closes. The free functions check
 * output formats before anything is written and name formats for messages.
 */
#include "audio_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "errors.h"
#include "formats.h"

namespace velumor_tool {
namespace {

// Asks libsndfile for the name of one format value; callers mask it to its type or subtype part
// first. Returns "unknown" when the query fails or gives no name.
std::string FormatName(int format, int command) {
    SF_FORMAT_INFO info{};
    info.format = format;
    if (sf_command(nullptr, command, &info, sizeof info) != 0 || info.name == nullptr) {
        return "unknown";
    }
    return info.name;
}

// libsndfile's "System error : No space left on device." as the reason alone.
std::string WriteError(SNDFILE* file) {
    // Prefers the system's reason from errno, which Write and Close clear before writing, so a
    // nonzero value comes from this write; otherwise uses libsndfile's message.
    const int error = errno;
    if (error != 0) return std::strerror(error);
    return sf_strerror(file);
}

}  // namespace

SoundReader::SoundReader(const std::string& path, const RawInput& raw) : path_(path) {
    // For "-", path_ becomes "standard input" for messages, and stream_ makes Frames() report 0.
    if (path == kStandardStream) {
        path_ = "standard input";
        stream_ = true;
        if (raw.rate > 0) {
            OpenRawStream(raw);
            return;
        }
        // SF_FALSE leaves descriptor 0 open when file_ is closed.
        file_ = sf_open_fd(STDIN_FILENO, SFM_READ, &info_, SF_FALSE);
        if (file_ == nullptr) throw IoError(path_ + ": not audio libsndfile can read " + OpenFailure());
        sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
        return;
    }
    // stat comes first, so a missing path or a directory gets its own message instead of
    // libsndfile's.
    struct stat st{};
    if (stat(path.c_str(), &st) != 0) throw IoError(path + ": cannot open: " + std::strerror(errno));
    if (S_ISDIR(st.st_mode)) throw IoError(path + ": is a directory");
    // For SF_FORMAT_RAW, libsndfile needs info_ filled before sf_open. The encoding is taken from
    // --raw-encoding, else from the file name, else 16-bit PCM, and is always little-endian.
    if (raw.rate > 0) {
        RefuseHeader(path);
        info_.samplerate = raw.rate;
        info_.channels = raw.channels;
        const Encoding encoding = raw.encoding.value_or(EncodingOfName(path).value_or(Encoding::Pcm16));
        info_.format = SF_FORMAT_RAW | SubformatOf(encoding) | SF_ENDIAN_LITTLE;
    }
    file_ = sf_open(path.c_str(), SFM_READ, &info_);
    if (file_ == nullptr) throw IoError(path + ": not an audio file libsndfile can read " + OpenFailure());
    sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

std::string SoundReader::OpenFailure() {
    // With a null handle, sf_strerror and sf_error give the error of the last failed open.
    std::string reason = std::string("(") + sf_strerror(nullptr) + ")";
    if (sf_error(nullptr) == SF_ERR_UNRECOGNISED_FORMAT) {
        reason += "; headerless audio needs --raw-rate HZ (with --raw-channels N and "
                  "--raw-encoding pcm16|ulaw|alaw as needed)";
    }
    return reason;
}

void SoundReader::RefuseHeader(const std::string& path) {
    SF_INFO probe{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &probe);
    // A file that cannot be opened here is left for the later sf_open to report.
    if (file == nullptr) return;
    sf_close(file);
    // libsndfile takes some headerless files by their extension (.au, .vox ...).
    if ((probe.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_RAW) return;
    throw UsageError("--raw-rate: " + path + " has a header (" +
                     FormatName(probe.format & SF_FORMAT_TYPEMASK, SFC_GET_FORMAT_INFO) +
                     ", " + std::to_string(probe.samplerate) + " Hz) that gives its rate and channels");
}

void SoundReader::OpenRawStream(const RawInput& raw) {
    // libsndfile is not used to read raw standard input: file_ stays null, and encoding_ drives
    // DecodeBytes.
    encoding_ = raw.encoding.value_or(Encoding::Pcm16);
    info_.samplerate = raw.rate;
    info_.channels = raw.channels;
    info_.format = SF_FORMAT_RAW | SubformatOf(encoding_) | SF_ENDIAN_LITTLE;
    rawStream_ = true;
    // The first bytes tell a header from samples; a reader waits for them anyway.
    constexpr std::size_t kMagic = 4;
    bytes_.resize(kMagic);
    // Reads until four bytes have come, retrying after EINTR. They stay in bytes_, with carried_
    // at 4, and are later decoded as the first samples. If the input ends sooner, it returns with
    // the bytes that came.
    while (carried_ < kMagic) {
        const ssize_t n = read(STDIN_FILENO, bytes_.data() + carried_, kMagic - carried_);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw IoError(path_ + ": read error: " + std::strerror(errno));
        if (n == 0) return;
        carried_ += static_cast<std::size_t>(n);
    }
    // The four bytes are compared with the opening words of common headered formats; any other
    // start is taken as samples.
    const std::string start(bytes_.begin(), bytes_.end());
    for (const char* magic : {"RIFF", "RIFX", "RF64", "FORM", ".snd", "fLaC", "OggS", "caff"}) {
        if (start == magic) {
            throw UsageError("--raw-rate: standard input has a header ('" + start +
                             "') that gives its rate and channels");
        }
    }
}

SoundReader::~SoundReader() {
    if (file_ != nullptr) sf_close(file_);
}

bool SoundReader::IsSixteenBit() const { return (info_.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16; }

std::int64_t SoundReader::BlockFrames() const {
    constexpr std::int64_t kFileBlock = 1 << 16;
    // Standard input read through libsndfile asks for 20 ms at a time, e.g. 22050 / 50 = 441
    // frames, and at least 1 below 50 Hz. Files and raw standard input ask for 65536 frames.
    if (stream_ && !rawStream_) return std::max(1, info_.samplerate / 50);  // 20 ms
    return kFileBlock;
}

std::int64_t SoundReader::Read(short* interleaved, std::int64_t frames) {
    if (rawStream_) return ReadRawStream(interleaved, frames);
    // A short count alone means the input ended; it throws only when libsndfile also reports an
    // error.
    const sf_count_t got = sf_readf_short(file_, interleaved, frames);
    if (got < frames && sf_error(file_) != SF_ERR_NO_ERROR) {
        throw IoError(path_ + ": read error: " + sf_strerror(file_));
    }
    return got;
}

std::int64_t SoundReader::ReadRawStream(short* interleaved, std::int64_t frames) {
    const std::size_t sampleBytes = BytesPerSample(encoding_);
    const std::size_t frameBytes = sampleBytes * static_cast<std::size_t>(info_.channels);
    const std::size_t want = static_cast<std::size_t>(frames) * frameBytes;
    // The buffer holds the wanted frames plus one frame more. For 16-bit stereo, frameBytes is 4,
    // so 65536 frames need 262144 + 4 bytes.
    if (bytes_.size() < want + frameBytes) bytes_.resize(want + frameBytes);
    while (carried_ < frameBytes) {
        // Each read asks for at most want + frameBytes - 1 - carried_ bytes, so carried_ stays
        // within the buffer. The loop stops once one whole frame is present, instead of waiting
        // for all of them.
        const ssize_t n = read(STDIN_FILENO, bytes_.data() + carried_, want - carried_ + frameBytes - 1);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw IoError(path_ + ": read error: " + std::strerror(errno));
        if (n == 0) return 0;  // a partial frame at the end is dropped
        carried_ += static_cast<std::size_t>(n);
    }
    // Takes at most `frames` whole frames. With 10 bytes carried and 4-byte frames, 2 frames (8
    // bytes) are decoded, and the last 2 bytes move to the front of bytes_ for the next call.
    const std::size_t whole = std::min(carried_ / frameBytes, static_cast<std::size_t>(frames));
    // The sample count is whole × channels, since frameBytes / sampleBytes is the channel count.
    DecodeBytes(encoding_, bytes_.data(), whole * frameBytes / sampleBytes, interleaved);
    carried_ -= whole * frameBytes;
    std::memmove(bytes_.data(), bytes_.data() + whole * frameBytes, carried_);
    return static_cast<std::int64_t>(whole);
}

SoundWriter::SoundWriter(int fd, const std::string& name, int format, int rate, int channels)
    : name_(name) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    // SF_FALSE leaves fd open when file_ is closed; its owner closes it.
    file_ = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
    if (file_ == nullptr) throw IoError(name + ": cannot write: " + sf_strerror(nullptr));
    const std::optional<Encoding> encoding = EncodingOf(format);
    // Any encoding EncodingOf maps other than Pcm16 goes through WriteCodes. 16-bit PCM, and
    // formats it does not map, go through sf_writef_short.
    if (encoding && *encoding != Encoding::Pcm16) codes_ = *encoding;
    channels_ = static_cast<std::size_t>(channels);
}

SoundWriter::~SoundWriter() {
    if (file_ != nullptr) sf_close(file_);
}

void SoundWriter::Write(const short* interleaved, std::int64_t frames) {
    // Cleared so that Fail can tell an errno set by this write from an older one.
    errno = 0;
    if (codes_) {
        WriteCodes(interleaved, static_cast<std::size_t>(frames));
    } else if (sf_writef_short(file_, interleaved, frames) != frames) {
        Fail();
    }
}

// libsndfile's own G.711 writers round differently from the tables; its raw
// writing puts the library's codes after the header it keeps.
void SoundWriter::WriteCodes(const short* interleaved, std::size_t frames) {
    // One code byte per sample: count is frames × channels, and that many bytes go to
    // sf_write_raw. codeBuffer_ only grows and is reused.
    const std::size_t count = frames * channels_;
    if (codeBuffer_.size() < count) codeBuffer_.resize(count);
    EncodeSamples(*codes_, interleaved, count, codeBuffer_.data());
    const auto bytes = static_cast<sf_count_t>(count);
    if (sf_write_raw(file_, codeBuffer_.data(), bytes) != bytes) Fail();
}

void SoundWriter::Fail() {
    // EPIPE means the reader of the pipe went away; only that case becomes BrokenPipe.
    if (errno == EPIPE) throw BrokenPipe{};
    throw IoError(name_ + ": cannot write: " + WriteError(file_));
}

void SoundWriter::Close() {
    // file_ is cleared first, so the destructor does not close the handle again, even when this
    // throws.
    SNDFILE* file = file_;
    file_ = nullptr;
    errno = 0;
    // sf_error is read after the sync and before sf_close, which ends the handle.
    sf_write_sync(file);
    const int error = sf_error(file);
    const int closed = sf_close(file);
    if (errno == EPIPE) throw BrokenPipe{};
    if (closed != 0 || error != SF_ERR_NO_ERROR) {
        throw IoError(name_ + ": cannot write: " + sf_error_number(error));
    }
}

void CheckStandardOutputFormat(const std::string& option, int format, int rate, int channels) {
    // Goes on only when lseek fails with ESPIPE. Seekable outputs, and other lseek failures, skip
    // the check.
    if (lseek(STDOUT_FILENO, 0, SEEK_CUR) >= 0 || errno != ESPIPE) return;
    // libsndfile knows which formats it can write to a pipe: ask it, on one.
    int ends[2];
    if (pipe(ends) != 0) return;
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    // Opening a writer on a fresh pipe is the test itself. Both ends are closed right after, and
    // nothing is read.
    SNDFILE* trial = sf_open_fd(ends[1], SFM_WRITE, &info, SF_FALSE);
    if (trial != nullptr) sf_close(trial);
    close(ends[0]);
    close(ends[1]);
    if (trial == nullptr) {
        throw UsageError(option + ": " + FormatName(format & SF_FORMAT_TYPEMASK, SFC_GET_FORMAT_INFO) +
                         " cannot be written to a pipe (au, raw, flac and the like can)");
    }
}

void CheckOutputFormat(const std::string& path, int format, int rate, int channels) {
    SF_INFO info{};
    info.format = format;
    info.samplerate = rate;
    info.channels = channels;
    // sf_format_check returns 0 for a combination libsndfile cannot write.
    if (sf_format_check(&info) == 0) {
        throw UsageError(path + ": " + DescribeFormat(format) + " cannot hold " +
                         std::to_string(channels) + " channels at " + std::to_string(rate) + " Hz");
    }
}

std::string DescribeFormat(int format) {
    // Names the container part and the encoding part separately and joins them with a comma.
    return FormatName(format & SF_FORMAT_TYPEMASK, SFC_GET_FORMAT_INFO) + ", " + DescribeEncoding(format);
}

std::string DescribeEncoding(int format) {
    return FormatName(format & SF_FORMAT_SUBMASK, SFC_GET_FORMAT_INFO);
}

}  // namespace velumor_tool
